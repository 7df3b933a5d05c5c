#pragma once

// Fitting pictures into a display box (the viewer page's picture and its
// strip of small pictures). Thread contract: pure functions over their
// arguments, any thread.

#include <QImage>
#include <QSize>
#include <QString>

namespace zarvelo {

// The rectangle, anchored top-left, that a w × h picture is drawn into for a
// W × H box (integer divisions drop the fraction):
//   w ≤ W/2 and h ≤ H/2        → W × H (small pictures fill the box)
//   w ≤ W and h ≤ H            → w × h
//   W < H·w/h or W < w         → W × (W·h/w) (width fitted)
//   otherwise                  → (H·w/h) × H (height fitted)
[[nodiscard]] QSize FitRect(QSize picture, QSize box);

// Stretches bitmap into FitRect of the box; with crop, a result wider or
// taller than the box keeps only its top-left W × H part.
void FitBitmap(QImage& bitmap, int W, int H, bool crop);

// Loads a picture file of any readable format fitted into W × H with crop, as
// an image with an alpha channel. A JPEG at least twice the fitted size is
// decoded at 1/2, 1/4 or 1/8 of its size, and the rest of the way is drawn
// with filtering straight into the result. False (png untouched) when the
// file cannot be read or declares a picture over kWholePictureBound
// (imaging/boundedpicture.h).
[[nodiscard]] bool LoadPicFit(QImage& png, int W, int H, const QString& file);

} // namespace zarvelo
