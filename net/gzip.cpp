/*
 * Checks a gzip body's header, inflates its raw deflate data with zlib and checks the trailer
 * against the output. SkipHeader finds where the deflate data starts. InflateGzip inflates from
 * there in 64 KiB chunks, then reads the CRC-32 and length from the bytes zlib leaves unread after
 * the stream end. InflateGuard ends the zlib stream on each return once inflateInit2 has
 * succeeded, and every failure comes back as nullopt data with a reason text.
 */
#include "net/gzip.h"

#include <zlib.h>

namespace zarvelo {

namespace {

// Bits of header byte 3 (FLG) that announce optional header parts.
constexpr unsigned char kFlagHcrc = 0x02;
constexpr unsigned char kFlagExtra = 0x04;
constexpr unsigned char kFlagName = 0x08;
constexpr unsigned char kFlagComment = 0x10;
// Bits 5 to 7 of FLG must be zero, so any of them set refuses the stream.
constexpr unsigned char kFlagReserved = 0xE0;

GzipResult Fail(const char* why) {
    return {std::nullopt, QString::fromLatin1(why)};
}

quint32 ReadLe32(const unsigned char* p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Offset of the deflate data behind the gzip header, or -1 when the header is
// damaged or cut short.
qsizetype SkipHeader(const unsigned char* p, qsizetype size, const char** why) {
    if (size < 10 || p[0] != 31 || p[1] != 139) {
        *why = "gzip: not a gzip stream";
        return -1;
    }
    if (p[2] != 8) {
        *why = "gzip: unknown compression method";
        return -1;
    }
    const unsigned char flags = p[3];
    if (flags & kFlagReserved) {
        *why = "gzip: reserved flag set";
        return -1;
    }
    *why = "gzip: header cut short";
    // The fixed header is 10 bytes: magic, method, flags, four-byte time, extra flags and system.
    qsizetype pos = 10;
    if (flags & kFlagExtra) {
        if (pos + 2 > size) {
            return -1;
        }
        // The extra field's length is two bytes, low byte first: bytes 5 0 skip 7 bytes in all. An
        // overshoot past size is refused by the last check.
        pos += 2 + (qsizetype(p[pos]) | qsizetype(p[pos + 1]) << 8);
    }
    for (const unsigned char flag : {kFlagName, kFlagComment}) {
        if (flags & flag) {
            // Name and comment end at a zero byte; without one, pos ends at size + 1 and the
            // header is refused.
            while (pos < size && p[pos] != 0) {
                ++pos;
            }
            ++pos; // the terminating zero
        }
    }
    if (flags & kFlagHcrc) {
        pos += 2;
    }
    return pos <= size ? pos : -1;
}

// Ends a started inflate stream on every way out.
struct InflateGuard {
    explicit InflateGuard(z_stream* stream) : zs(stream) {}
    z_stream* zs;
    ~InflateGuard() { inflateEnd(zs); }
    InflateGuard(const InflateGuard&) = delete;
    InflateGuard& operator=(const InflateGuard&) = delete;
};

} // namespace

GzipResult InflateGzip(const QByteArray& body, qint64 maxOutput) {
    const auto* p = reinterpret_cast<const unsigned char*>(body.constData());
    const char* why = nullptr;
    const qsizetype start = SkipHeader(p, body.size(), &why);
    if (start < 0) {
        return Fail(why);
    }

    z_stream stream{};
    // Negative window bits make zlib read bare deflate data, because the gzip header is already
    // skipped and the trailer is checked here.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) { // raw deflate data
        return Fail("gzip: cannot start zlib");
    }
    const InflateGuard guard(&stream);
    z_stream* zs = &stream;
    zs->next_in = const_cast<Bytef*>(p + start);
    zs->avail_in = static_cast<uInt>(body.size() - start);

    QByteArray out;
    constexpr qsizetype kChunk = 64 * 1024;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const qsizetype used = out.size();
        out.resize(used + kChunk);
        zs->next_out = reinterpret_cast<Bytef*>(out.data() + used);
        zs->avail_out = static_cast<uInt>(kChunk);
        rc = inflate(zs, Z_NO_FLUSH);
        // Shrinks to what zlib wrote: with 1000 bytes written, avail_out is 64536 and size becomes
        // used + 1000.
        out.resize(used + kChunk - zs->avail_out);
        // Checked after every chunk, so out peaks at maxOutput plus one 64 KiB chunk.
        if (out.size() > maxOutput) {
            return Fail("gzip: inflated body exceeds the size limit");
        }
        // With input left, Z_BUF_ERROR only means no room for output, and the loop adds another
        // chunk.
        if (rc == Z_BUF_ERROR && zs->avail_in == 0) {
            return Fail("gzip: compressed data cut short");
        }
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            return Fail("gzip: damaged compressed data");
        }
    }

    // After Z_STREAM_END, next_in points at the trailer: CRC-32, then length, each four bytes, low
    // byte first.
    if (zs->avail_in < 8) {
        return Fail("gzip: trailer missing");
    }
    const quint32 crc = ReadLe32(zs->next_in);
    const quint32 length = ReadLe32(zs->next_in + 4);
    const auto actualCrc = static_cast<quint32>(
        crc32(0L, reinterpret_cast<const Bytef*>(out.constData()), static_cast<uInt>(out.size())));
    if (crc != actualCrc) {
        return Fail("gzip: CRC-32 mismatch");
    }
    if (length != static_cast<quint32>(out.size())) { // ISIZE is the length modulo 2^32
        return Fail("gzip: length mismatch");
    }
    return {std::move(out), QString()};
}

} // namespace zarvelo
