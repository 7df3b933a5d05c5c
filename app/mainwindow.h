#pragma once

// The viewer's main window as the suite sees it: the window TFrm_ZIR_List
// (ui/mainwindow), registered as the suite window TFrm_ZIR_List "Zarvelo" for
// its whole life. Messages to it are answered by AnswerViewerMessage
// (vieweranswers.h), whose hooks this class points at the window: favourite
// and history changes refresh the local list box, a settings change brings
// the automatic-change controls into line, the close pair closes the window.
// Closing it emits closed(), which ends the program.
//
// Thread contract: GUI thread only.

#include "platform/suitebus.h"
#include "ui/mainwindow/frmzirlist.h"

#include <memory>

namespace zarvelo {

class MainWindow : public TFrm_ZIR_List {
    Q_OBJECT

public:
    explicit MainWindow(TFrm_ZIR_Colors* colors = nullptr);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Whether the window owns its suite window name.
    [[nodiscard]] bool registered() const { return registration_ != nullptr; }

    // Shows the window if hidden, un-minimises, raises and activates it.
    void restoreToFront() { RestoreToFront(); }

private:
    std::unique_ptr<platform::SuiteWindowRegistration> registration_;
};

} // namespace zarvelo
