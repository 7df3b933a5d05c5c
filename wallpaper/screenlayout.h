#pragma once

// The screens of the desktop in physical pixels, and pictures made for them:
// one copy per screen at that screen's size, or one picture spanning them all
// at each screen's size and position.
//
// Thread contract: ReadScreenAreas on the GUI thread only (screens may only be
// asked there); the result is a plain value handed to the workers. The other
// functions are pure and run on any thread.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

namespace zarvelo {

// One screen: its connector name, its rectangle on the whole desktop in
// physical pixels (logical geometry × device pixel ratio) and its top-left
// corner in the window system's logical coordinates (as desktops that name
// screens by place know it).
struct ScreenArea {
    QString name;
    QRect pixels;
    QPoint origin;
    friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
};

// Screens past this many are left out (a desktop reporting more is broken).
inline constexpr int kMaxScreens = 16;
// A spanned picture larger than this on either side is not made.
inline constexpr int kMaxSpanSide = 32768;

// Every screen the application sees, the primary one first. GUI thread only.
[[nodiscard]] std::vector<ScreenArea> ReadScreenAreas();
// For tests and benches: ReadScreenAreas answers these screens (an empty list
// clears it). Any thread.
void SetScreenAreasOverride(std::vector<ScreenArea> screens);

// The rectangle covering all screens.
[[nodiscard]] QRect SpanRect(const std::vector<ScreenArea>& screens);

// source stretched to size (smooth). A null image when source is null or the
// size is empty.
[[nodiscard]] QImage PictureForScreen(const QImage& source, QSize size);

// One picture of SpanRect's size: sources[i] stretched onto screen i's
// rectangle (the first source onto screens past the end of sources), black
// where no screen lies. A null image when a source is null or missing, there
// is no screen or the span exceeds kMaxSpanSide.
[[nodiscard]] QImage ComposeSpanned(const std::vector<QImage>& sources,
                                    const std::vector<ScreenArea>& screens);
// The same picture on every screen.
[[nodiscard]] QImage ComposeSpanned(const QImage& source, const std::vector<ScreenArea>& screens);

} // namespace zarvelo
