/*
 * Chooses the skin's font family and builds the fonts and colours the skinned controls draw with.
 * SkinFontFamily looks the family up once per process and caches it; every other font helper
 * builds on SkinFont, which uses that family. The state-font helpers return five entries in the
 * order normal, over, down, disabled, selected. ApplySkinToolTips reuses the normal button look to
 * restyle the process's tool tips.
 */
#include "ui/skin/skinfonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QToolTip>

namespace zarvelo {

namespace {

// Tries the two named families first, matching case-insensitively but returning the wanted
// spelling. Next comes the first Simplified Chinese family that is smoothly scalable and has
// neither "Mono" nor "Sharp" in its name. If none passes that filter, the first Chinese family is
// used; with no Chinese family at all, the application font's family.
QString FindSkinFontFamily() {
    const QStringList families = QFontDatabase::families();
    for (const QString& wanted : {QStringLiteral("宋体"), QStringLiteral("SimSun")}) {
        if (families.contains(wanted, Qt::CaseInsensitive)) {
            return wanted;
        }
    }
    const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString& family : chinese) {
        // Prefer a proportional face over the mono and bitmap variants.
        if (!family.contains(QLatin1String("Mono"), Qt::CaseInsensitive) &&
            !family.contains(QLatin1String("Sharp"), Qt::CaseInsensitive) &&
            QFontDatabase::isSmoothlyScalable(family)) {
            return family;
        }
    }
    return chinese.isEmpty() ? QGuiApplication::font().family() : chinese.first();
}

TDDUIFont Make(const QFont& font, QColor color) {
    return {font, color};
}

} // namespace

QString SkinFontFamily() {
    // Computed on the first call only, so fonts installed later do not change the family.
    static const QString family = FindSkinFontFamily();
    return family;
}

// The sign selects the unit: SkinFont(9) gives 9 pt, while SkinFont(-12) gives 12 px.
QFont SkinFont(int pointSize, bool bold) {
    QFont font(SkinFontFamily());
    if (pointSize < 0) {
        font.setPixelSize(-pointSize);
    } else {
        font.setPointSize(pointSize);
    }
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

TDDUIFont FrameCaptionFont() {
    return Make(SkinFont(10, true), Qt::white);
}

TStateFonts ButtonFonts() {
    const QFont font = SkinFont(9);
    // The disabled grey is read from the current application palette on each call.
    const QColor grey = QGuiApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    return {Make(font, QColor(57, 57, 57)), Make(font, QColor(kAccentColor)),
            Make(font, QColor(kAccentColor)), Make(font, grey), Make(font, QColor(kAccentColor))};
}

TStateFonts LinkFonts() {
    const bool tahoma = QFontDatabase::families().contains(QStringLiteral("Tahoma"));
    // Tahoma is matched case-sensitively here. Either way, the pixel size set next replaces the
    // family's point size.
    QFont font = tahoma ? QFont(QStringLiteral("Tahoma")) : SkinFont(9);
    font.setPixelSize(12);
    font.setUnderline(true);
    const QColor text = QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
    return {Make(font, QColor(0x34, 0xA3, 0xFF)), Make(font, QColor(0x17, 0x77, 0xCE)),
            Make(font, QColor(0x17, 0x77, 0xCE)), Make(font, text),
            Make(font, QColor(0x34, 0xA3, 0xFF))};
}

// Only the Active and Inactive groups are set; the tool tip's Window colours are changed as well
// as ToolTipBase and ToolTipText.
void ApplySkinToolTips() {
    const TDDUIFont text = ButtonFonts().FontNormal;
    QPalette palette = QToolTip::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::ToolTipBase, Qt::white);
        palette.setColor(group, QPalette::ToolTipText, text.Color);
        palette.setColor(group, QPalette::Window, Qt::white);
        palette.setColor(group, QPalette::WindowText, text.Color);
    }
    QToolTip::setPalette(palette);
    QToolTip::setFont(text.Font);
}

} // namespace zarvelo
