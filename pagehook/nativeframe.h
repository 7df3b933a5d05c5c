#pragma once

// The browsers' native messaging framing on a pair of file descriptors: each
// message is a 32-bit length in the machine's byte order followed by that
// many bytes of UTF-8 JSON. The browsers allow up to 4 GiB towards the host;
// the host takes far less (its caller's bound) and never allocates more than
// that bound. Once a message's length has come, its body must follow within
// the body time-out, so a stalled writer cannot hold the host forever.
// Plain POSIX; one thread per descriptor.

#include <cstdint>
#include <string>
#include <string_view>

namespace zarvelo::pagehook {

enum class TFrameStatus {
    Ok,        // body holds the message
    End,       // the browser closed the stream between messages
    TooLarge,  // the announced length is above the bound (nothing more read)
    Truncated, // the stream ended inside a message
    TimedOut,  // the body did not follow in time
    Failed,    // a read error
};

struct TFrame {
    TFrameStatus status = TFrameStatus::Failed;
    uint32_t length = 0; // the announced length
    std::string body;
};

[[nodiscard]] TFrame ReadFrame(int fd, uint32_t maxBytes, int bodyTimeoutMs);

// Writes one message; false when the stream is gone or the body is longer
// than a length prefix can say.
bool WriteFrame(int fd, std::string_view body);

} // namespace zarvelo::pagehook
