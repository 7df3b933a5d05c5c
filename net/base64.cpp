#include "net/base64.h"

namespace zarvelo {

QByteArray EncodeBase64Text(const QByteArray& bytes) {
    constexpr qsizetype kLine = 76;
    const QByteArray plain = bytes.toBase64();
    QByteArray out;
    out.reserve(plain.size() + (plain.size() / kLine + 1) * 2);
    for (qsizetype pos = 0; pos < plain.size(); pos += kLine) {
        const QByteArray line = plain.mid(pos, kLine);
        out += line;
        if (line.size() == kLine) {
            out += "\r\n";
        }
    }
    return out;
}

} // namespace zarvelo
