/*
 * Drives a child program the way a browser drives a native messaging host, through pipes on its
 * stdin and stdout. Call wraps the JSON in a frame with Frame, writes it, then waits in
 * ReadAnswer. ReadAnswer adds the child's output to pending_, and TakeAnswer takes one whole
 * answer off the front. Bytes that belong to a later or partial answer stay in pending_ for the
 * next read.
 */
#include "tests/pagehook/nativehost.h"

#include <QDeadlineTimer>

#include <cstdint>
#include <cstring>

namespace zarvelo::test {

NativeHost::NativeHost(const QString& program) {
    process_.setProgram(program);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    process_.waitForStarted();
}

NativeHost::~NativeHost() {
    if (process_.state() != QProcess::NotRunning) {
        // A child that is still running is killed and reaped, so a failed test leaves no host
        // behind.
        process_.kill();
        process_.waitForFinished();
    }
}

void NativeHost::WriteRaw(const QByteArray& bytes) {
    process_.write(bytes);
    process_.waitForBytesWritten();
}

QByteArray NativeHost::Frame(const QByteArray& json) {
    const auto length = static_cast<uint32_t>(json.size());
    QByteArray frame(sizeof(length), '\0');
    std::memcpy(frame.data(), &length, sizeof(length));
    return frame + json;
}

std::optional<QByteArray> NativeHost::TakeAnswer() {
    uint32_t length = 0;
    if (pending_.size() < qsizetype(sizeof(length))) {
        return std::nullopt;
    }
    std::memcpy(&length, pending_.constData(), sizeof(length));
    // For example, a length of 10 needs 14 bytes in pending_; with 12 bytes there, nothing is
    // taken and the bytes stay.
    const qsizetype total = qsizetype(sizeof(length)) + qsizetype(length);
    if (pending_.size() < total) {
        return std::nullopt;
    }
    QByteArray answer = pending_.mid(sizeof(length), length);
    pending_.remove(0, total);
    return answer;
}

std::optional<QByteArray> NativeHost::ReadAnswer(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        pending_ += process_.readAllStandardOutput();
        if (auto answer = TakeAnswer()) {
            return answer;
        }
        // When time runs out or no more output comes, stdout is read once more and checked, so an
        // answer that arrived at the last moment is still found. A timeout of 0 only parses output
        // that has already arrived.
        if (deadline.hasExpired() || !process_.waitForReadyRead(int(deadline.remainingTime()))) {
            pending_ += process_.readAllStandardOutput();
            return TakeAnswer();
        }
    }
}

std::optional<QByteArray> NativeHost::Call(const QByteArray& json, int timeoutMs) {
    WriteRaw(Frame(json));
    return ReadAnswer(timeoutMs);
}

void NativeHost::CloseInput() {
    process_.closeWriteChannel();
}

std::optional<int> NativeHost::WaitForExit(int timeoutMs) {
    if (!process_.waitForFinished(timeoutMs) || process_.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return process_.exitCode();
}

QByteArray NativeHost::errors() {
    return process_.readAllStandardError();
}

} // namespace zarvelo::test
