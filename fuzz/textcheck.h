#pragma once

// Text properties shared by the fuzz targets.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

namespace zarvelo::fuzz {

// Whether the text is well-formed UTF-16 (no lone surrogate), so that it
// survives a trip through UTF-8 unchanged.
inline bool WellFormed(const QString& text) {
    return QString::fromUtf8(text.toUtf8()) == text;
}

// Whether the bytes are valid UTF-8.
inline bool ValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

inline bool Ascii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0x7F) {
            return false;
        }
    }
    return true;
}

} // namespace zarvelo::fuzz
