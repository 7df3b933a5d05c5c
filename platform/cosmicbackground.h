#pragma once

// COSMIC: cosmic-bg reads its settings through cosmic-config, one file per
// key under ~/.config/cosmic/com.system76.CosmicBackground/v1/, each holding
// a RON value, and applies a changed file at once. "same-on-all" = true and
// the "all" entry (source Path(<path>), scaling_mode Stretch) are written,
// each file replaced whole; the "all" entry's source is read back.

#include "platform/desktopbackground.h"

namespace zarvelo::platform {

class CosmicBackground final : public DesktopBackground {
public:
    [[nodiscard]] QString Name() const override { return QStringLiteral("COSMIC"); }
    [[nodiscard]] bool SetPicture(const QString& path) override;
    [[nodiscard]] QString CurrentPicture() override;

    [[nodiscard]] static QString ConfigFolder();
    // The "all" entry for path, as RON.
    [[nodiscard]] static QString Entry(const QString& path);
    // The path of an entry's Path source; empty when it has none.
    [[nodiscard]] static QString SourcePath(const QString& entry);
};

} // namespace zarvelo::platform
