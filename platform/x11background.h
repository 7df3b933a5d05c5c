#pragma once

// X11 fallback for sessions without a known desktop whose root window no
// desktop window covers (the factory checks that): feh paints the root
// window (--bg-scale, stretched) and records the picture in ~/.fehbg, which
// is read back.

#include "platform/desktopbackground.h"

namespace zarvelo::platform {

class X11Background final : public DesktopBackground {
public:
    [[nodiscard]] QString Name() const override { return QStringLiteral("X11 root window"); }
    [[nodiscard]] bool SetPicture(const QString& path) override;
    [[nodiscard]] QString CurrentPicture() override;

    // The picture named in the text of a ~/.fehbg file; empty when none.
    [[nodiscard]] static QString PictureInFehbg(const QString& script);
};

} // namespace zarvelo::platform
