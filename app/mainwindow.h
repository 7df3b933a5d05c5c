#pragma once

// The viewer's main window for now: a plain 900 x 667 window titled
// "Zarvelo", registered as the suite window TFrm_ZIR_List for its whole life.
// Messages to it are answered by AnswerViewerMessage (vieweranswers.h); its
// CloseMainWindow hook closes it. Closing it emits closed(), which ends the
// program. The full main window replaces this class.
//
// Thread contract: GUI thread only.

#include "platform/suitebus.h"

#include <QWidget>

#include <memory>

namespace zarvelo {

class MainWindow : public QWidget {
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    // Whether the window owns its suite window name.
    [[nodiscard]] bool registered() const { return registration_ != nullptr; }

    // Shows the window if hidden, un-minimises, raises and activates it.
    void restoreToFront();

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<platform::SuiteWindowRegistration> registration_;
};

} // namespace zarvelo
