#pragma once

// The wallpaper information pop-up TFrm_ZIR_InfoHint: a borderless window
// drawn from "Viewer_Hint_Bkg.png" (split 9, 29, 200, 118) listing the
// related links of the wallpaper on show, one link label each, beside the
// viewer page's info button. A click on a label opens its address in the
// user's browser (platform::OpenWebAddress).
//
// ShowInfoPopup is the main window's switch for it: the viewer page's info
// button toggles it; leaving the viewer page, loading a record without links
// and the main window starting to move switch it off.
//
// Thread contract: GUI thread only.

#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <memory>
#include <vector>

namespace zarvelo {

class TDDUIButton;
class TDDUIForm;
class TDDUILabel;
class TWP_Unit;

class TFrm_ZIR_InfoHint : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 212;
    static constexpr int kMinHeight = 50;

    // A top-level window; the skin comes from skinDir (SkinDir() when empty).
    explicit TFrm_ZIR_InfoHint(QWidget* owner = nullptr, const QString& skinDir = QString());

    TDDUIForm* DDFrm; // child

    // Shows the record's related links (the first kMaxRelatedLinks) with the
    // pop-up's right edge at point.x() and its top 10 above point.y(). A
    // record without links (or none) changes nothing.
    void ShowAt(QPoint point, std::shared_ptr<const TWP_Unit> record);

    // The record whose links are shown.
    [[nodiscard]] const std::shared_ptr<const TWP_Unit>& WP() const { return FWP; }
    // The link labels of the last showing, in link order.
    [[nodiscard]] const std::vector<TDDUILabel*>& LinkLabels() const { return FLabels; }

private:
    void LinkClick(int index) const;

    std::shared_ptr<const TWP_Unit> FWP;
    std::vector<TDDUILabel*> FLabels; // children
    QPixmap FSkin;
};

// The main window's ShowInfoPopup. show true: the info button takes its
// selected look, the pop-up (when there is one) shows the record's links at
// the button's top-left corner on the screen, and the main window takes the
// keyboard focus back. show false: the button takes its normal look and the
// pop-up is hidden. The button is repainted in both cases.
void ShowInfoPopup(bool show, TDDUIButton& infoButton, TFrm_ZIR_InfoHint* popup,
                   const std::shared_ptr<const TWP_Unit>& record, QWidget* mainWindow);

} // namespace zarvelo
