#pragma once

// The desktops that keep their background in gsettings: GNOME (and Unity,
// Budgie, which use GNOME's schema), Cinnamon and MATE. They differ only in
// the schema, the keys and whether the picture is given as a file URI or a
// path, so one class serves them, made by the three functions below.

#include "platform/desktopbackground.h"

namespace zarvelo::platform {

struct GSettingsKeys {
    QString desktop;    // for the log
    QString schema;     // e.g. "org.gnome.desktop.background"
    QString pictureKey; // e.g. "picture-uri"
    QString darkKey;    // empty when the desktop has no dark picture
    QString optionsKey; // e.g. "picture-options", set to 'stretched'
    bool asUri = true;  // the picture key holds a file URI, else a path
};

class GSettingsBackground final : public DesktopBackground {
public:
    explicit GSettingsBackground(GSettingsKeys keys) : keys_(std::move(keys)) {}

    [[nodiscard]] QString Name() const override { return keys_.desktop; }
    // Sets the style, then the picture and, where the schema has it, the dark
    // picture; true when all read back as written.
    [[nodiscard]] bool SetPicture(const QString& path) override;
    [[nodiscard]] QString CurrentPicture() override;
    [[nodiscard]] MonitorLayout Layout() const override { return MonitorLayout::Spanned; }
    // As SetPicture with the style 'spanned'.
    [[nodiscard]] bool SetSpannedPicture(const QString& path) override;

private:
    [[nodiscard]] bool SetWithOptions(const QString& path, const QString& options);
    [[nodiscard]] QString ValueFor(const QString& path) const;
    [[nodiscard]] bool SetAndCheck(const QString& key, const QString& value);

    GSettingsKeys keys_;
};

// picture-uri and picture-uri-dark of org.gnome.desktop.background.
[[nodiscard]] std::unique_ptr<DesktopBackground> MakeGnomeBackground();
// picture-uri of org.cinnamon.desktop.background.
[[nodiscard]] std::unique_ptr<DesktopBackground> MakeCinnamonBackground();
// picture-filename (a path) of org.mate.background.
[[nodiscard]] std::unique_ptr<DesktopBackground> MakeMateBackground();

} // namespace zarvelo::platform
