/*
 * Implements the embedded browser and its page. TWebPageEx leaves navigation decisions to
 * OnNavigation, and it turns new-window requests into a call of OnNewWindow through a short-lived
 * catcher page. TWebBrowserEx keeps its settings in fields and pushes each one to its page. Scroll
 * bars go in as an engine setting. The style goes in as a named user script, run on each new
 * document and at once on the current one. The external object goes in through a web channel plus
 * a named script injected at document creation.
 */
#include "ui/web/webbrowserex.h"

#include "platform/debuglog.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace zarvelo {

namespace {

const QString kStyleScript = QStringLiteral("zv-host-style");
const QString kChannelScript = QStringLiteral("zv-external-channel");

// A JavaScript string literal of any text.
QString JsString(const QString& text) {
    // Serialises a one-element JSON array and strips the brackets: a"b gives ["a\"b"], leaving
    // "a\"b", a quoted and escaped literal.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Puts the host's style element (one per document) in place or refreshes it.
QString StyleSource(const QString& style) {
    // The fixed id makes repeated runs update one element instead of adding another. When the
    // document has no head, the element goes on the root element.
    return QStringLiteral("(function(){var s=document.getElementById('zv-host-style');"
                          "if(!s){s=document.createElement('style');s.id='zv-host-style';"
                          "(document.head||document.documentElement).appendChild(s);}"
                          "s.textContent=%1;})();")
        .arg(JsString(style));
}

void ReplaceScript(QWebEngineScriptCollection& scripts, const QWebEngineScript& script) {
    // Every script of that name is removed first, so setting a value again leaves exactly one
    // copy.
    for (const QWebEngineScript& old : scripts.find(script.name())) {
        scripts.remove(old);
    }
    scripts.insert(script);
}

void RemoveScript(QWebEngineScriptCollection& scripts, const QString& name) {
    for (const QWebEngineScript& old : scripts.find(name)) {
        scripts.remove(old);
    }
}

// The page side of the channel: Qt's client library, then `window.external`
// bound to the object registered as "external".
QString ChannelSource() {
    QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    // When the resource cannot be opened, the source is empty and the injected script does
    // nothing.
    if (!library.open(QIODevice::ReadOnly)) {
        platform::DebugLog(QStringLiteral("browser: the web channel script is missing"));
        return {};
    }
    // A failure to redefine window.external is swallowed, and the promise still resolves with the
    // channel's object.
    return QString::fromUtf8(library.readAll()) +
           QStringLiteral("\nwindow.zvExternalReady=new Promise(function(resolve){"
                          "new QWebChannel(qt.webChannelTransport,function(channel){"
                          "var obj=channel.objects.external;"
                          "try{Object.defineProperty(window,'external',"
                          "{value:obj,configurable:true,writable:true});}catch(e){}"
                          "resolve(obj);});});");
}

} // namespace

TWebPageEx::TWebPageEx(QObject* parent) : platform::TWebPage(parent) {}

bool TWebPageEx::AcceptWebNavigation(const QUrl& url, NavigationType type, bool isMainFrame) {
    // With no filter set, every navigation that reaches this override goes on.
    return !OnNavigation || OnNavigation(url, type, isMainFrame);
}

QWebEnginePage* TWebPageEx::createWindow(WebWindowType /*type*/) {
    if (!OnNewWindow) {
        // Returning no page refuses the new window.
        return nullptr;
    }
    // The new window's first navigation tells where it wanted to go; the
    // stand-in page hands that on and goes away without loading anything.
    auto* catcher = new TWebPageEx(this);
    // When TWebPage emits navigationRefused for the catcher, the catcher is deleted as well.
    connect(catcher, &TWebPage::navigationRefused, catcher, &QObject::deleteLater);
    // The catcher is a child of this page. Its filter reports the address and answers false, so
    // the new window never loads anything.
    catcher->OnNavigation = [this, catcher](const QUrl& url, NavigationType, bool) {
        if (OnNewWindow) {
            OnNewWindow(url);
        }
        catcher->deleteLater();
        return false;
    };
    return catcher;
}

void TWebPageEx::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                          const QString& message, int lineNumber,
                                          const QString& sourceID) {
    // Only errors are logged; other levels are dropped. The source is cut to 200 characters to
    // bound the log line.
    if (level == ErrorMessageLevel) {
        platform::DebugLog(QStringLiteral("page script error: %1 (%2:%3)")
                               .arg(message, sourceID.left(200))
                               .arg(lineNumber));
    }
}

TWebBrowserEx::TWebBrowserEx(QWidget* parent)
    : QWebEngineView(parent), FPage(new TWebPageEx(this)) {
    setPage(FPage);
    setAcceptDrops(false);
    setAccessibleName(QStringLiteral("web page"));
    QWebEngineSettings* settings = FPage->settings();
    // At construction the field is false, so scroll bars start off.
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, FShowScrollBars);
    // Page scripts may not open windows on their own; windows they do open still go through
    // createWindow.
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    ApplyStyle();
}

TWebBrowserEx::~TWebBrowserEx() {
    // The page goes before the view it draws into.
    delete FPage;
}

void TWebBrowserEx::SetUseCustomCtxMenu(bool value) {
    FUseCustomCtxMenu = value;
}

void TWebBrowserEx::SetShow3DBorder(bool value) {
    FShow3DBorder = value;
    ApplyStyle();
}

void TWebBrowserEx::SetShowScrollBars(bool value) {
    FShowScrollBars = value;
    FPage->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, value);
}

void TWebBrowserEx::SetAllowTextSelection(bool value) {
    FAllowTextSelection = value;
    ApplyStyle();
}

void TWebBrowserEx::SetCSS(const QString& value) {
    FCSS = value;
    ApplyStyle();
}

void TWebBrowserEx::SetExternalObj(QObject* value) {
    // Re-setting the same object would register it a second time, so that case returns early.
    if (FExternalObj == value) {
        return;
    }
    if (FChannel != nullptr && FExternalObj != nullptr) {
        // The old object leaves the channel first, because the new one takes the same name,
        // "external".
        FChannel->deregisterObject(FExternalObj);
    }
    FExternalObj = value;
    QWebEngineScriptCollection& scripts = FPage->scripts();
    if (value == nullptr) {
        // The channel object itself is kept for a later object; the page only loses its link to it
        // and its script.
        FPage->setWebChannel(nullptr);
        RemoveScript(scripts, kChannelScript);
        return;
    }
    if (FChannel == nullptr) {
        FChannel = new QWebChannel(this);
    }
    FChannel->registerObject(QStringLiteral("external"), value);
    FPage->setWebChannel(FChannel);
    QWebEngineScript script;
    script.setName(kChannelScript);
    script.setSourceCode(ChannelSource());
    // The channel script runs before page scripts, in the main world the page sees, and only in
    // the top document.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    ReplaceScript(scripts, script);
}

QString TWebBrowserEx::HostStyle() const {
    QString style;
    if (FShow3DBorder) {
        style += QStringLiteral("html{border:2px inset ThreeDFace;}");
    }
    if (!FAllowTextSelection) {
        // The second rule gives selection back to form fields and editable elements, so they can
        // still be edited.
        style += QStringLiteral("*{-webkit-user-select:none;user-select:none;}"
                                "input,textarea,[contenteditable]{-webkit-user-select:text;"
                                "user-select:text;}");
    }
    // FCSS comes last, so its rules can override the host's own.
    return style + FCSS;
}

void TWebBrowserEx::ApplyStyle() {
    const QString source = StyleSource(HostStyle());
    QWebEngineScript script;
    script.setName(kStyleScript);
    script.setSourceCode(source);
    // The style is added once each document is parsed, including subframes. It runs in the
    // application world, apart from page script variables.
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    ReplaceScript(FPage->scripts(), script);
    // The page on show follows at once.
    FPage->runJavaScript(source, QWebEngineScript::ApplicationWorld);
}

void TWebBrowserEx::contextMenuEvent(QContextMenuEvent* event) {
    if (!FUseCustomCtxMenu) {
        QWebEngineView::contextMenuEvent(event);
        return;
    }
    // The event is accepted even with no menu, so the engine's own menu does not show.
    event->accept();
    if (PopupMenu != nullptr) {
        PopupMenu->popup(event->globalPos());
    }
}

} // namespace zarvelo
