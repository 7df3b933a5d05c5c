#include "app/startup.h"

#include "app/mainwindow.h"
#include "app/suitemessaging.h"
#include "app/suiteprotocol.h"
#include "platform/debuglog.h"
#include "platform/namedmutex.h"
#include "settings/paths.h"
#include "settings/settings.h"
#include "ui/mainwindow/frmzircolors.h"

#include <QApplication>
#include <QWidget>

#include <memory>

namespace zarvelo {

namespace {

// Undoes stage 1 when it goes out of scope.
struct ProcessPreparation {
    ProcessPreparation() {
        InitProgramPaths();
        InitDataPaths();
        InitSettings();
        // Later stages add here: the tool-button list and the server-supplied
        // settings.
    }
    ~ProcessPreparation() { FreeSettings(); }
    ProcessPreparation(const ProcessPreparation&) = delete;
    ProcessPreparation& operator=(const ProcessPreparation&) = delete;
};

// A long-lived pop-up window that stays hidden until its own code shows it.
std::unique_ptr<QWidget> PopUp(const char* objectName) {
    auto w = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    w->setObjectName(QLatin1String(objectName));
    return w;
}

} // namespace

int RunViewer() {
    const ProcessPreparation prepared;

    EnsureServiceRunning();
    const std::unique_ptr<platform::NamedMutex> mutex =
        platform::CreateNamedMutex(QStringLiteral("ZIR_List_Mutex"));
    if (FindAndRestoreWindow(platform::SuiteText(suite::kClassViewer),
                             platform::SuiteText(suite::kCaption), true)) {
        platform::DebugLog(QStringLiteral("a viewer is running; it was brought to the front"));
        return 0;
    }
    if (!mutex->isNull() && mutex->alreadyExisted()) {
        platform::DebugLog(QStringLiteral("a viewer is starting; this one ends"));
        return 0;
    }

    // Closing the main window ends the run, whatever pop-ups are open.
    QApplication::setQuitOnLastWindowClosed(false);
    // The four long-lived windows, then their links: the colour pop-up's
    // swatch clicks go to the main window.
    MainWindow mainWindow;
    const auto infoHint = PopUp("TFrm_ZIR_InfoHint");
    const auto colors = std::make_unique<TFrm_ZIR_Colors>();
    const auto hints = PopUp("TFrm_ZIR_Hints");
    mainWindow.SetColors(colors.get());
    QObject::connect(&mainWindow, &MainWindow::closed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    mainWindow.show();
    return QApplication::exec();
}

} // namespace zarvelo
