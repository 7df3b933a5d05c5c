#pragma once

// A session whose desktop is not known: every apply is refused and the
// desktop's name is logged, so nothing is ever claimed as shown.

#include "platform/desktopbackground.h"

namespace zarvelo::platform {

class UnsupportedBackground final : public DesktopBackground {
public:
    explicit UnsupportedBackground(QString desktop) : desktop_(std::move(desktop)) {}

    [[nodiscard]] QString Name() const override { return QStringLiteral("unsupported"); }
    [[nodiscard]] bool SetPicture(const QString& path) override;
    [[nodiscard]] QString CurrentPicture() override { return QString(); }

private:
    QString desktop_;
};

} // namespace zarvelo::platform
