/*
 * Implements the desktop background on top of gsettings. Every write goes through SetAndCheck,
 * which writes the quoted value and reads it back, so success means the schema really holds that
 * string. SetPicture and SetSpannedPicture differ only in the style string they pass to
 * SetWithOptions. The three Make functions fill GSettingsKeys with each desktop's schema, keys and
 * path form.
 */
#include "platform/gsettingsbackground.h"

#include "platform/debuglog.h"
#include "platform/gsettings.h"

#include <QUrl>

namespace zarvelo::platform {

namespace {
const QString kStretched = QStringLiteral("stretched");
const QString kSpanned = QStringLiteral("spanned");
} // namespace

QString GSettingsBackground::ValueFor(const QString& path) const {
    return keys_.asUri ? QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) : path;
}

bool GSettingsBackground::SetAndCheck(const QString& key, const QString& value) {
    if (!GSettingsSet(keys_.schema, key, GVariantQuote(value))) {
        return false;
    }
    const auto back = GSettingsGet(keys_.schema, key);
    const auto text = back ? GVariantUnquote(*back) : std::nullopt;
    // The value read back must equal the exact string written; a failed get or an answer that is
    // not quoted gives nullopt, which also counts as a mismatch.
    if (text != value) {
        DebugLog(QStringLiteral("%1: %2 %3 reads back %4 instead of %5")
                     .arg(keys_.desktop, keys_.schema, key, back.value_or(QString()), value));
        return false;
    }
    return true;
}

bool GSettingsBackground::SetPicture(const QString& path) {
    return SetWithOptions(path, kStretched);
}

bool GSettingsBackground::SetSpannedPicture(const QString& path) {
    return SetWithOptions(path, kSpanned);
}

bool GSettingsBackground::SetWithOptions(const QString& path, const QString& options) {
    const QString value = ValueFor(path);
    // The style is written first, and && stops there if it fails, so the picture is written only
    // once the style has taken.
    bool took = SetAndCheck(keys_.optionsKey, options) && SetAndCheck(keys_.pictureKey, value);
    // The dark key is written only where the schema lists it, so a schema without that key still
    // succeeds.
    if (took && !keys_.darkKey.isEmpty() && GSettingsHasKey(keys_.schema, keys_.darkKey)) {
        took = SetAndCheck(keys_.darkKey, value);
    }
    if (!took) {
        DebugLog(QStringLiteral("%1: the desktop did not take %2").arg(keys_.desktop, path));
    }
    return took;
}

QString GSettingsBackground::CurrentPicture() {
    const auto back = GSettingsGet(keys_.schema, keys_.pictureKey);
    const auto text = back ? GVariantUnquote(*back) : std::nullopt;
    if (!text || text->isEmpty()) {
        return QString();
    }
    if (!keys_.asUri) {
        return *text;
    }
    const QUrl url(*text);
    // A URI that does not name a local file reads as no picture.
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

std::unique_ptr<DesktopBackground> MakeGnomeBackground() {
    return std::make_unique<GSettingsBackground>(
        GSettingsKeys{QStringLiteral("GNOME"), QStringLiteral("org.gnome.desktop.background"),
                      QStringLiteral("picture-uri"), QStringLiteral("picture-uri-dark"),
                      QStringLiteral("picture-options"), true});
}

std::unique_ptr<DesktopBackground> MakeCinnamonBackground() {
    return std::make_unique<GSettingsBackground>(GSettingsKeys{
        QStringLiteral("Cinnamon"), QStringLiteral("org.cinnamon.desktop.background"),
        QStringLiteral("picture-uri"), QString(), QStringLiteral("picture-options"), true});
}

std::unique_ptr<DesktopBackground> MakeMateBackground() {
    return std::make_unique<GSettingsBackground>(GSettingsKeys{
        QStringLiteral("MATE"), QStringLiteral("org.mate.background"),
        QStringLiteral("picture-filename"), QString(), QStringLiteral("picture-options"), false});
}

} // namespace zarvelo::platform
