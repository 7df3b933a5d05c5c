#pragma once

// Base64 text of RFC 4648 for query values. Pure function, any thread.

#include <QByteArray>

namespace zarvelo {

// The Base64 encoding of bytes (alphabet A-Z a-z 0-9 + /, '=' padding) with
// CR LF after every 76 output characters, including after a last line of
// exactly 76 characters. Empty input gives empty output.
[[nodiscard]] QByteArray EncodeBase64Text(const QByteArray& bytes);

} // namespace zarvelo
