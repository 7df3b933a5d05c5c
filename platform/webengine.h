#pragma once

// The embedded web engine (Chromium) of the program: whether it can start in
// this process, and the page every web view and hidden page of the program
// is made with.
//
// Chromium ends the whole process, without a way to catch it, when it is
// asked to start as root with its sandbox on. The viewer must go on without
// web pages then, so every part that would create the engine asks first.
//
// The pages show what servers send (the partner page, the statistics page),
// so a page may never hand an address to another program or leave the web:
// the engine's own hand-over of unknown schemes (mailto:, any custom scheme,
// which would reach the desktop's opener) is off on the page and on its
// profile, and a navigation in any frame, of any kind, goes on only to http
// and https addresses and the empty documents about:blank and about:srcdoc.
// One local file the program names itself (its error page) may be shown in
// the main frame, when the program loads it.
//
// Thread contract: WebEngineRefusal and WebEngineCanStart on any thread;
// TWebPage on the GUI thread only.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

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

// Whether a page of the program may go to this address at all: http and
// https addresses, about:blank and about:srcdoc.
[[nodiscard]] bool IsWebPageUrl(const QUrl& url);

class TWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit TWebPage(QObject* parent = nullptr);

    // The local file (absolute path) the main frame may show when the
    // program itself loads it; an empty path allows none (the default).
    void AllowLocalFile(const QString& path) { FLocalFile = path; }

Q_SIGNALS:
    // A navigation was refused for its address (logged as well).
    void navigationRefused(const QUrl& url, bool isMainFrame);

protected:
    // The rules of the file comment, then AcceptWebNavigation.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) final;
    // What the owner of the page decides about a navigation the rules let
    // through; every one goes on by default.
    virtual bool AcceptWebNavigation(const QUrl& url, NavigationType type, bool isMainFrame);

private:
    QString FLocalFile;
};

} // namespace zarvelo::platform
