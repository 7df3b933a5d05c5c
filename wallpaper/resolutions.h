#pragma once

// Choosing the picture size that fits the screen: pure functions over the
// `resolutions` text of a record and a screen size, so they can be tested on
// their own. The record-level operations in wpfile.h call them.
//
// `resolutions` lists sizes as "W_H": a JSON array of strings
// (["1024_768","1152_864"]) or, for some partner records, a plain
// comma-separated text. Thread contract: pure, any thread.

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zarvelo {

struct TResolution {
    int32_t X = 0;
    int32_t Y = 0;
};

// The sizes of one aspect ratio, in the order they were added.
struct TResolutions {
    std::vector<TResolution> Items;
    double Scale = 0; // width / height rounded to two decimals
};

// The standard sizes offered for catalogue pictures without `resolutions`.
inline constexpr const char* kStdSizes =
    "1024_768,1152_864,1280_768,1280_720,1280_960,1280_800,1280_1024,1366_768,1360_768,"
    "1440_900,1600_900,1680_1050,1920_1080,1920_1200";

// "5x4", "4x3", "16x10" or "16x9" for a screen size; the class bounds are
// held as 80-bit extended values, the ratio as a 64-bit quotient.
[[nodiscard]] QString GetScreenAspect(QSize screen);
// The standard size for an aspect class and the screen width.
[[nodiscard]] QSize StdSize(const QString& aspect, int screenWidth);
// round(w / h × 100) / 100, halves to even; 0 when h is 0.
[[nodiscard]] double RoundScale(int32_t w, int32_t h);

// The `resolutions` of a catalogue picture of width × height: unchanged when
// not empty, else the standard sizes that fit inside the picture, with the
// picture's own size in front unless it is among them.
[[nodiscard]] QString FillResolutions(const QString& resolutions, int32_t width, int32_t height);
// Entries of a `resolutions` array that ParseResolutions reads; the rest are
// ignored. Pictures are offered in a few dozen sizes at most.
inline constexpr qsizetype kMaxResolutionEntries = 256;

// The sizes of a JSON array text grouped by aspect ratio (see AddScale),
// from its first kMaxResolutionEntries entries; entries that are not two
// integers joined by '_' with a height above 0 are left out; text that is not
// an array gives no groups. Time n log n in the entries read.
[[nodiscard]] std::vector<TResolutions> ParseResolutions(const QString& text);
// The group for scale: a new one at the end when the last group's scale
// differs, else the first group with that scale.
int AddScale(std::vector<TResolutions>& groups, double scale);
// The size to ask for a screen from `resolutions`; nullopt when there is none
// (an empty text, or a list without usable sizes). A (0, 0) answer is
// possible: a one-entry text whose pieces are not plain integers.
[[nodiscard]] std::optional<QSize> ChooseResolution(const QString& resolutions, QSize screen);

// `resolutions` without the size token ("W_H"): every JSON array entry equal
// to it, or in a plain text the token and the one character after it.
[[nodiscard]] QString DropSizeToken(const QString& resolutions, const QString& token);

} // namespace zarvelo
