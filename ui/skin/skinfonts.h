#pragma once

// Fonts of the skinned controls: a font with its colour, the five state fonts
// of a control, and the process-wide font set of the viewer's windows.
//
// Chinese captions use "宋体" when the system has it, else an installed font
// that covers Simplified Chinese, so they never show as empty boxes.
//
// Thread contract: GUI thread only (fonts need the Qt Gui application).

#include <QColor>
#include <QFont>
#include <QString>

namespace zarvelo {

// The accent colour of the skin: hover, pressed and selected text.
inline constexpr QRgb kAccentColor = 0x3EA6FF;

struct TDDUIFont {
    QFont Font;
    QColor Color;
};

// The looks of a control's text by status (normal, over, down, disabled,
// selected), in that order.
struct TStateFonts {
    TDDUIFont FontNormal;
    TDDUIFont FontOver;
    TDDUIFont FontDown;
    TDDUIFont FontDisable;
    TDDUIFont FontSelect;
};

// "宋体" when installed, else a family covering Simplified Chinese, else the
// application's default family.
[[nodiscard]] QString SkinFontFamily();
// A font of the skin family; a negative pointSize means pixelSize = -pointSize.
[[nodiscard]] QFont SkinFont(int pointSize, bool bold = false);

// Frame caption: 10 pt bold white.
[[nodiscard]] TDDUIFont FrameCaptionFont();
// Button and menu text: 9 pt, RGB(57,57,57); over, down and selected in the
// accent colour; disabled in the system's grey text colour.
[[nodiscard]] TStateFonts ButtonFonts();
// Link labels: "Tahoma" 12 px underlined (the skin family when Tahoma is
// missing), #34A3FF, over and down #1777CE, disabled the window text colour.
[[nodiscard]] TStateFonts LinkFonts();
// Tooltips of the process in the skin's look (white, the button text colour
// and font) instead of the platform's yellow ones.
void ApplySkinToolTips();

} // namespace zarvelo
