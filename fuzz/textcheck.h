#pragma once

// Text properties shared by the fuzz targets.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

namespace zarvelo::fuzz {

// Whether the text is well-formed UTF-16: every surrogate in a pair.
inline bool WellFormed(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            return false;
        }
    }
    return true;
}

// Whether the bytes are valid UTF-8.
inline bool ValidUtf8(const QByteArray& bytes) {
    // Stateless: a sequence cut short at the end is an error, not a wait for
    // more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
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
