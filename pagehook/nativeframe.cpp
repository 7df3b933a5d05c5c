/*
 * Reads and writes length-prefixed messages on raw descriptors. ReadFrame reads the first prefix
 * byte with no deadline, then gives the rest of the prefix and the body one shared deadline
 * through ReadExactly, which polls before every read while a deadline is set. WriteFrame sends
 * prefix and body as one buffer, looping over partial writes.
 */
#include "pagehook/nativeframe.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <poll.h>
#include <unistd.h>

namespace zarvelo::pagehook {

namespace {

using Clock = std::chrono::steady_clock;

enum class TReadStatus { Ok, End, TimedOut, Failed };

// Reads exactly size bytes; waits for each piece until the deadline (none
// when deadline is nullopt: the browser may stay quiet between messages).
TReadStatus ReadExactly(int fd, char* out, size_t size, const Clock::time_point* deadline) {
    size_t done = 0;
    while (done < size) {
        if (deadline != nullptr) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
            // The time left is cut to whole milliseconds, so less than 1 ms left already counts as
            // timed out, and poll is never handed 0.
            if (left.count() <= 0) {
                return TReadStatus::TimedOut;
            }
            pollfd p{fd, POLLIN, 0};
            const int ready = poll(&p, 1, static_cast<int>(left.count()));
            // An interrupted poll loops back and works out again what is left of the deadline.
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready < 0) {
                return TReadStatus::Failed;
            }
            if (ready == 0) {
                return TReadStatus::TimedOut;
            }
        }
        const ssize_t n = read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return TReadStatus::Failed;
        }
        // A zero read is the end of the stream; ReadFrame reports it as End before a message and
        // as Truncated inside one.
        if (n == 0) {
            return TReadStatus::End;
        }
        done += static_cast<size_t>(n);
    }
    return TReadStatus::Ok;
}

} // namespace

TFrame ReadFrame(int fd, uint32_t maxBytes, int bodyTimeoutMs) {
    TFrame frame;
    char prefix[sizeof(uint32_t)];
    // The first byte may take as long as the browser likes; the rest of the
    // message, prefix included, must follow in time.
    switch (ReadExactly(fd, prefix, 1, nullptr)) {
    case TReadStatus::Ok:
        break;
    case TReadStatus::End:
        frame.status = TFrameStatus::End;
        return frame;
    // Without a deadline only Failed can remain here.
    default:
        frame.status = TFrameStatus::Failed;
        return frame;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(bodyTimeoutMs);
    auto finish = [&frame](TReadStatus status) {
        switch (status) {
        case TReadStatus::Ok:
            frame.status = TFrameStatus::Ok;
            break;
        case TReadStatus::End:
            frame.status = TFrameStatus::Truncated;
            break;
        case TReadStatus::TimedOut:
            frame.status = TFrameStatus::TimedOut;
            break;
        case TReadStatus::Failed:
            frame.status = TFrameStatus::Failed;
            break;
        }
        return frame.status == TFrameStatus::Ok;
    };
    if (!finish(ReadExactly(fd, prefix + 1, sizeof(prefix) - 1, &deadline))) {
        return frame;
    }
    // On a little-endian machine the bytes 10 00 00 00 (hex) give 16.
    std::memcpy(&frame.length, prefix, sizeof(prefix)); // the machine's byte order
    // Checked before the resize, so no more than maxBytes is ever allocated and an oversized body
    // is left unread.
    if (frame.length > maxBytes) {
        frame.status = TFrameStatus::TooLarge;
        return frame;
    }
    frame.body.resize(frame.length);
    if (!finish(ReadExactly(fd, frame.body.data(), frame.body.size(), &deadline))) {
        // A partial body is dropped; length still holds the announced size.
        frame.body.clear();
    }
    return frame;
}

bool WriteFrame(int fd, std::string_view body) {
    if (body.size() > std::numeric_limits<uint32_t>::max()) {
        return false;
    }
    const auto length = static_cast<uint32_t>(body.size());
    std::string out(sizeof(length), '\0');
    std::memcpy(out.data(), &length, sizeof(length));
    out.append(body);
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = write(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes is taken as a gone stream, so the loop cannot spin without
        // progress.
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace zarvelo::pagehook
