#pragma once

// A real window manager (openbox) on a test's private X server, started with
// the given environment (its DISPLAY names the server) and ready once the
// object is made: openbox has marked the root window as managed
// (_NET_SUPPORTING_WM_CHECK), so activating windows and moving the focus
// work from the first request. Ended with the object.
//
// Thread contract: the test's main thread.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace zarvelo::test {

class Openbox {
public:
    explicit Openbox(const QProcessEnvironment& env);
    ~Openbox();
    Openbox(const Openbox&) = delete;
    Openbox& operator=(const Openbox&) = delete;

    // True once openbox manages the screen; else Failure() says why.
    [[nodiscard]] bool Ready() const { return ready_; }
    [[nodiscard]] const QString& Failure() const { return failure_; }

private:
    QProcess process_;
    bool ready_ = false;
    QString failure_;
};

} // namespace zarvelo::test
