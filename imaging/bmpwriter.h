#pragma once

// A fast BMP writer for large pictures: 32-bit uncompressed, rows written as
// they lie in memory, no durable-write step of its own (the caller decides
// where the bytes go and when they count).
//
// Thread contract: a pure function over its arguments; any thread.

#include <QImage>

class QIODevice;

namespace zarvelo {

// Writes picture as a 32-bit BMP (BITMAPINFOHEADER, bottom-up rows) to out.
[[nodiscard]] bool WriteBmp32(const QImage& picture, QIODevice& out);

} // namespace zarvelo
