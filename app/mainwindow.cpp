#include "app/mainwindow.h"

#include "app/suiteprotocol.h"
#include "app/vieweranswers.h"
#include "platform/debuglog.h"

#include <QCloseEvent>

namespace zarvelo {

MainWindow::MainWindow() {
    setWindowTitle(platform::SuiteText(suite::kCaption));
    resize(900, 667);
    ViewerHooks().CloseMainWindow = [this] { close(); };
    registration_ = platform::TheSuiteBus().registerWindow(
        platform::SuiteText(suite::kClassViewer), platform::SuiteText(suite::kCaption),
        [](quint32 msg, qint64 wParam, qint64 lParam, bool) {
            AnswerViewerMessage(msg, wParam, lParam);
        },
        [this] { restoreToFront(); });
    if (!registration_) {
        platform::DebugLog(QStringLiteral("main window: suite window not registered"));
    }
}

MainWindow::~MainWindow() {
    registration_.reset();
    ViewerHooks().CloseMainWindow = nullptr;
}

void MainWindow::restoreToFront() {
    if (!isVisible()) {
        show();
    }
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
    platform::DebugLog(QStringLiteral("main window restored"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        Q_EMIT closed();
    }
}

} // namespace zarvelo
