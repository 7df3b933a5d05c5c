#pragma once

// A private X server for a test: Xvfb on a display number it picks itself
// (-displayfd), so tests running at once never race for one; ended with the
// object.
//
// Thread contract: GUI thread only.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace zarvelo::test {

class Xvfb {
public:
    // screen: Xvfb's "WxHxD" of screen 0; options: more of Xvfb's options.
    explicit Xvfb(const QString& screen = QStringLiteral("1024x768x24"),
                  const QStringList& options = {});
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N" once the server runs, else empty.
    [[nodiscard]] const QString& Display() const { return display_; }

private:
    QProcess process_;
    QString display_;
};

} // namespace zarvelo::test
