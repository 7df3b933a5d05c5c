#pragma once

// Splitting one fuzz input into the several values a target needs: numbers
// taken from the front, text pieces separated by a byte that rarely occurs
// in real documents. Plain C++ and Qt Core; used by the fuzz targets only.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace zarvelo::fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size)
        : data_(reinterpret_cast<const char*>(data)), size_(size) {}

    [[nodiscard]] bool empty() const { return pos_ >= size_; }
    // One byte from the front (0 when none is left).
    uint8_t byte() { return pos_ < size_ ? uint8_t(data_[pos_++]) : 0; }
    // A little-endian number of n bytes (missing bytes count as 0).
    uint64_t number(int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) {
            v |= uint64_t(byte()) << (8 * i);
        }
        return v;
    }
    // The bytes up to the next separator (dropped) or the end.
    QByteArray piece(char separator = '\x01') {
        const char* start = data_ + pos_;
        size_t n = 0;
        while (pos_ + n < size_ && start[n] != separator) {
            ++n;
        }
        pos_ += n + (pos_ + n < size_ ? 1 : 0);
        return QByteArray(start, qsizetype(n));
    }
    // Everything not taken yet.
    QByteArray rest() {
        QByteArray out(data_ + pos_, qsizetype(size_ - pos_));
        pos_ = size_;
        return out;
    }

private:
    const char* data_;
    size_t size_;
    size_t pos_ = 0;
};

// UTF-16 text straight from bytes (pairs, little-endian), so that lone
// surrogates and every other code unit reach the function under test.
inline QString Utf16Of(const QByteArray& bytes) {
    QString out;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        out += QChar(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    }
    return out;
}

} // namespace zarvelo::fuzz
