#pragma once

// Waiting for a web page's frame, for tests that drive pages of the web
// engine. Header only: the tests that use it link the web engine already.
// Thread contract: GUI thread only (it runs the event loop while it waits).

#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>

#include <memory>

namespace zarvelo::test {

// Waits until the page's first iframe shows `path` and has finished loading
// (its layout is done, so it takes clicks). The page is asked one question
// at a time: questions asked faster than the page answers queue up in its
// renderer and hold back the very loading waited for (seconds per frame).
inline bool WaitForFrame(QWebEnginePage* page, const QString& path, int timeoutMs) {
    const QString script = QStringLiteral("(function(){var f=document.querySelector('iframe');"
                                          "var d=f&&f.contentDocument;return !!d&&"
                                          "d.location.pathname===%1&&"
                                          "d.readyState==='complete';})()")
                               .arg(QLatin1Char('\'') + path + QLatin1Char('\''));
    // Shared with the answer, which may still come after a wait that ran out.
    struct Asking {
        bool framed = false;
        bool pending = false;
    };
    const auto asking = std::make_shared<Asking>();
    return QTest::qWaitFor(
        [&] {
            if (!asking->pending && !asking->framed) {
                asking->pending = true;
                page->runJavaScript(script, [asking](const QVariant& v) {
                    asking->framed = v.toBool();
                    asking->pending = false;
                });
            }
            return asking->framed;
        },
        timeoutMs);
}

} // namespace zarvelo::test
