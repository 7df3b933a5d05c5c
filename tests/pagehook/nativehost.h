#pragma once

// The native messaging host driven as a browser drives it: the program
// started with stdin and stdout as pipes, each message a 32-bit length in the
// machine's byte order and the JSON text.
//
// Thread contract: the test's main thread.

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <optional>

namespace zarvelo::test {

class NativeHost {
public:
    explicit NativeHost(const QString& program);
    ~NativeHost();
    NativeHost(const NativeHost&) = delete;
    NativeHost& operator=(const NativeHost&) = delete;

    [[nodiscard]] bool started() const { return process_.state() == QProcess::Running; }

    // Writes bytes as they are (a frame or any part of one).
    void WriteRaw(const QByteArray& bytes);
    // A whole frame around this text.
    [[nodiscard]] static QByteArray Frame(const QByteArray& json);
    // The next answer's text, or nullopt when none came whole within timeoutMs.
    [[nodiscard]] std::optional<QByteArray> ReadAnswer(int timeoutMs = 20000);
    // Frame(json), then the answer.
    [[nodiscard]] std::optional<QByteArray> Call(const QByteArray& json, int timeoutMs = 20000);

    // Closes the host's stdin, as a browser does when it is done.
    void CloseInput();
    // Waits for the end; the exit code, or nullopt when it did not end or crashed.
    [[nodiscard]] std::optional<int> WaitForExit(int timeoutMs = 20000);
    [[nodiscard]] QByteArray errors();

private:
    // The first whole answer of pending_, taken out of it.
    std::optional<QByteArray> TakeAnswer();

    QProcess process_;
    QByteArray pending_;
};

} // namespace zarvelo::test
