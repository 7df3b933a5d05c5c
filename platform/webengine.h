#pragma once

// Whether the embedded web engine (Chromium) can start in this process.
//
// Chromium ends the whole process, without a way to catch it, when it is
// asked to start as root with its sandbox on. The viewer must go on without
// web pages then, so every part that would create the engine asks first.
//
// Thread contract: any thread.

#include <QByteArray>
#include <QString>

namespace zarvelo::platform {

// The reason the engine must not be started, or an empty text when it may:
// running as root while neither the engine's flags (QTWEBENGINE_CHROMIUM_FLAGS)
// hold "--no-sandbox" nor QTWEBENGINE_DISABLE_SANDBOX is set to a non-zero
// value.
[[nodiscard]] QString WebEngineRefusal(bool root, const QByteArray& chromiumFlags,
                                       const QByteArray& disableSandbox);

// WebEngineRefusal for this process and its environment; a refusal is logged
// once.
[[nodiscard]] bool WebEngineCanStart();

} // namespace zarvelo::platform
