#include "app/mainwindow.h"

#include "app/suiteprotocol.h"
#include "app/vieweranswers.h"
#include "platform/debuglog.h"

#include <QCloseEvent>
#include <QPointer>

namespace zarvelo {

namespace {
QString Latin(std::string_view text) {
    return QString::fromLatin1(text.data(), text.size());
}
} // namespace

MainWindow::MainWindow() {
    setWindowTitle(Latin(suite::kCaption));
    resize(900, 667);
    ViewerHooks().CloseMainWindow = [this] { close(); };
    registration_ = platform::TheSuiteBus().registerWindow(
        Latin(suite::kClassViewer), Latin(suite::kCaption),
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
