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
#include <vector>

namespace zarvelo {

// The standard sizes offered for catalogue pictures without `resolutions`.
inline constexpr const char* kStdSizes =
    "1024_768,1152_864,1280_768,1280_720,1280_960,1280_800,1280_1024,1366_768,1360_768,"
    "1440_900,1600_900,1680_1050,1920_1080,1920_1200";

// The `resolutions` of a catalogue picture of width × height: unchanged when
// not empty, else the standard sizes that fit inside the picture, with the
// picture's own size in front unless it is among them.
[[nodiscard]] QString FillResolutions(const QString& resolutions, int32_t width, int32_t height);
// Entries of a `resolutions` text that OfferedSizes reads; the rest are
// ignored. Pictures are offered in a few dozen sizes at most.
inline constexpr qsizetype kMaxResolutionEntries = 256;

// The sizes of a `resolutions` text in text order, from its first
// kMaxResolutionEntries entries: a JSON array of strings, else a
// comma-separated text. Entries that are not two plain positive integers
// joined by '_', and repeats, are left out.
[[nodiscard]] std::vector<QSize> OfferedSizes(const QString& resolutions);

// Two aspect ratios closer than this (as a fraction) are the same aspect:
// 1366 × 768 and 1360 × 768 are 16:9 like 1920 × 1080; 16:10 and 5:3 are not.
inline constexpr double kSameAspect = 0.02;

// The order in which to try the offered sizes for a screen of `screen`
// physical pixels, best first. The sizes of the screen's aspect come first
// (of the nearest aspect when none matches): those that cover the screen
// from the smallest up, then the others from the largest down. The sizes of
// the next nearest aspect follow in the same way, and so on, so that a size
// that fails is followed by the next best. An empty screen size ranks the
// sizes from the largest down. Time n² in the sizes offered.
[[nodiscard]] std::vector<QSize> SizeChoiceOrder(QSize screen, const std::vector<QSize>& offered);

// `resolutions` without the size token ("W_H"): every JSON array entry equal
// to it, or in a plain text the token and the one character after it.
[[nodiscard]] QString DropSizeToken(const QString& resolutions, const QString& token);

} // namespace zarvelo
