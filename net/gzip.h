#pragma once

// Checking and inflating a gzip (RFC 1952) body with zlib. Pure function, any
// thread.

#include <QByteArray>
#include <QString>

#include <optional>

namespace zarvelo {

struct GzipResult {
    std::optional<QByteArray> data; // the inflated bytes, nullopt on error
    QString error;                  // why the body was refused
};

// Checks the header (bytes 31 139, method 8, no reserved flag), skips the
// optional extra field, name, comment and header CRC, inflates the raw deflate
// data and checks the trailer's CRC-32 and length. Output above maxOutput
// bytes is refused as soon as it is produced, so a small body that inflates
// to a huge one costs no more than maxOutput bytes of memory.
[[nodiscard]] GzipResult InflateGzip(const QByteArray& body, qint64 maxOutput);

} // namespace zarvelo
