#pragma once

// Picture file types told by a file's first two bytes, their extensions, and
// re-encoding a picture into the format a file name asks for (BMP, JPEG, GIF,
// PNG, ICO through Qt's image readers and writers).
//
// Free functions without state, safe on any thread (QImage needs no GUI
// thread; the image plug-ins need a QGuiApplication or QCoreApplication to be
// found).

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace zarvelo {

// The picture type. The values are fixed.
enum TPicType {
    ptNone = 0,  // none of those below
    ptEmpty = 1, // a file of 0 bytes
    ptBMP = 2,   // 42 4D "BM"
    ptJPG = 3,   // FF D8
    ptGIF = 4,   // 47 49 "GI"
    ptPCX = 5,   // 0A 05
    ptPNG = 6,   // 89 50
    ptPSD = 7,   // 38 42 "8B"
    ptRAS = 8,   // 59 A6
    ptSGI = 9,   // 01 DA
    ptTIFF = 10, // 49 49 "II" (little-endian TIFF only)
    ptICO = 11,  // never detected
};

// A picture object: the Qt format that reads and writes it, and the picture.
struct TPicture {
    QByteArray format; // "bmp", "jpg", "gif", "png" or "ico"
    QImage image;
};

// The type of a file by its first two bytes; ptEmpty for an empty file. A
// file of one byte or one that cannot be read answers ptNone and, when error
// is given, the reason there (empty on success).
[[nodiscard]] TPicType GetPicType(const QString& file, QString* error = nullptr);
// ".bmp", ".jpg", ... with the dot; empty for ptNone and ptEmpty.
[[nodiscard]] QString GetPicTypeExt(TPicType type);
// An empty picture object of the type's class; none for types without one.
[[nodiscard]] std::optional<TPicture> CreatePicOfType(TPicType type);
// The file name's extension in lower case with its dot, ".jpeg" as ".jpg";
// empty when the name has none.
[[nodiscard]] QString GetPicExt(const QString& file);
// A picture object for ".bmp", ".ico", ".png", ".gif" or ".jpg" (exact
// lower-case text); none for anything else.
[[nodiscard]] std::optional<TPicture> CreatePicOfExt(const QString& ext);

// Re-encodes the source picture (of its real type) into the format of the
// target's extension, replacing the target. Answers "Done" on success,
// "File \"<source>\" does not exist" for a missing source, else an error text;
// nothing is written unless the whole picture could be encoded.
[[nodiscard]] QString ConvertPicture(const QString& source, const QString& target);

} // namespace zarvelo
