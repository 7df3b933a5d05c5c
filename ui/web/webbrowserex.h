#pragma once

// The viewer's embedded browser: a QWebEngineView with the host settings of
// its windows, each passed on to the page at once:
//
// - UseCustomCtxMenu: a right click shows PopupMenu at the mouse, or nothing
//   when no menu is assigned, instead of the engine's own menu.
// - Show3DBorder: a sunken border around the document.
// - ShowScrollBars: the page's scroll bars (the page still scrolls by wheel
//   and keys when they are off).
// - AllowTextSelection: text of the page can be selected (fields of forms
//   always can).
// - CSS: a style sheet added to every page after the page's own.
// - ExternalObj: an object that page scripts reach as `window.external`
//   through a QWebChannel (its properties, signals and invokable methods;
//   calls answer asynchronously). `window.zvExternalReady` is a promise that
//   settles once it is there.
//
// At creation everything is off and empty. Script errors of a page never
// show a dialog; they go to the debug log.
//
// Creating one starts the web engine (a second process, ~100 MB): create it
// only when it is about to be shown, never on the way to the first window.
//
// Thread contract: GUI thread only.

#include "platform/webengine.h"

#include <QPointer>
#include <QString>
#include <QWebEnginePage>
#include <QWebEngineView>

class QMenu;
class QWebChannel;

namespace zarvelo {

// The page of TWebBrowserEx and of the hidden pages: the program's web page
// (platform/webengine.h: only http and https in every frame, no hand-over of
// other schemes), which logs script errors and lets its owner decide on the
// navigations left and on new windows.
class TWebPageEx : public platform::TWebPage {
    Q_OBJECT
public:
    // Answers whether a navigation may go on inside the page.
    using TNavigationFilter =
        std::function<bool(const QUrl& url, NavigationType type, bool isMainFrame)>;

    explicit TWebPageEx(QObject* parent = nullptr);

    TNavigationFilter OnNavigation;
    // Called with the address a page wanted to open in a new window; without
    // it, new windows are refused.
    std::function<void(const QUrl& url)> OnNewWindow;

protected:
    bool AcceptWebNavigation(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override;
};

class TWebBrowserEx : public QWebEngineView {
    Q_OBJECT
public:
    explicit TWebBrowserEx(QWidget* parent = nullptr);
    ~TWebBrowserEx() override;

    [[nodiscard]] TWebPageEx* PageEx() const { return FPage; }

    [[nodiscard]] bool UseCustomCtxMenu() const { return FUseCustomCtxMenu; }
    void SetUseCustomCtxMenu(bool value);
    [[nodiscard]] bool Show3DBorder() const { return FShow3DBorder; }
    void SetShow3DBorder(bool value);
    [[nodiscard]] bool ShowScrollBars() const { return FShowScrollBars; }
    void SetShowScrollBars(bool value);
    [[nodiscard]] bool AllowTextSelection() const { return FAllowTextSelection; }
    void SetAllowTextSelection(bool value);
    [[nodiscard]] const QString& CSS() const { return FCSS; }
    void SetCSS(const QString& value);
    [[nodiscard]] QObject* ExternalObj() const { return FExternalObj; }
    // The object is not owned; nullptr removes it.
    void SetExternalObj(QObject* value);

    // The menu shown by a right click when UseCustomCtxMenu is on (not owned).
    QPointer<QMenu> PopupMenu;

    // The style text the host adds to each page (the settings above).
    [[nodiscard]] QString HostStyle() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ApplyStyle();

    TWebPageEx* FPage; // child
    bool FUseCustomCtxMenu = false;
    bool FShow3DBorder = false;
    bool FShowScrollBars = false;
    bool FAllowTextSelection = false;
    QString FCSS;
    QPointer<QObject> FExternalObj;
    QWebChannel* FChannel = nullptr; // child, made when an object is first set
};

} // namespace zarvelo
