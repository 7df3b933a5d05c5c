// gzip inflation under outside bytes: the cap always holds, an accepted body
// inflates to what zlib's own gzip reader makes of it (and one zlib accepts
// within the cap is accepted), and a body gzip-compressed here comes back
// unchanged when it fits the cap and is refused when it does not.
//
// Input: three bytes of cap, one byte of choices, then the body (or the data
// to compress).

#include "fuzz/fuzzcheck.h"
#include "fuzz/fuzzinput.h"
#include "net/gzip.h"

#include <zlib.h>

#include <optional>

namespace {

// zlib's reading of one gzip member, or nullopt when it refuses the body.
std::optional<QByteArray> ZlibGunzip(const QByteArray& body, qint64 cap) {
    z_stream zs{};
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) {
        return std::nullopt;
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    zs.avail_in = uInt(body.size());
    QByteArray out;
    int rc = Z_OK;
    while (rc == Z_OK && out.size() <= cap) {
        const qsizetype used = out.size();
        out.resize(used + 4096);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        zs.avail_out = 4096;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.resize(used + 4096 - qsizetype(zs.avail_out));
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        return std::nullopt;
    }
    return out;
}

QByteArray Gzip(const QByteArray& data, int level) {
    z_stream zs{};
    FUZZ_CHECK(deflateInit2(&zs, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK);
    QByteArray out(qsizetype(deflateBound(&zs, uLong(data.size()))) + 32, Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    FUZZ_CHECK(deflate(&zs, Z_FINISH) == Z_STREAM_END);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zarvelo::fuzz::FuzzInput in(data, size);
    const auto cap = qint64(in.number(3) & 0x3FFFFF); // up to 4 MiB
    const uint8_t choices = in.byte();
    const QByteArray bytes = in.rest();

    if ((choices & 1) == 0) {
        const zarvelo::GzipResult r = zarvelo::InflateGzip(bytes, cap);
        FUZZ_CHECK(r.data.has_value() != !r.error.isEmpty());
        const auto reference = ZlibGunzip(bytes, cap);
        if (r.data) {
            FUZZ_CHECK(r.data->size() <= cap);
            FUZZ_CHECK(!reference || *reference == *r.data);
        } else if (reference && reference->size() <= cap) {
            // zlib checks a header CRC, which the reader here skips; any other
            // body zlib accepts within the cap must be accepted.
            FUZZ_CHECK(bytes.size() < 4 || (uint8_t(bytes[3]) & 0x02) != 0 ||
                       (uint8_t(bytes[3]) & 0xE0) != 0);
        }
        return 0;
    }
    const QByteArray packed = Gzip(bytes, choices >> 4 > 9 ? 9 : choices >> 4);
    const zarvelo::GzipResult r = zarvelo::InflateGzip(packed, cap);
    if (bytes.size() <= cap) {
        FUZZ_CHECK(r.data.has_value());
        FUZZ_CHECK(*r.data == bytes);
    } else {
        FUZZ_CHECK(!r.data.has_value());
    }
    return 0;
}
