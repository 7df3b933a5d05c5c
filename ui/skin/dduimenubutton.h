#pragma once

// Skinned menu button: a state strip split in two parts at ButtonSplitX, the
// caption part on the left (an image-list image, MarginImage from the left,
// then the caption MarginText further) and the drop part on the right. When
// the button is wider or narrower than its picture, the drop part keeps its
// size at the right edge and the caption part stretches.
//
// A click on the caption part raises OnClick, a click on the drop part
// OnBtnClick. With WholeBtnMode the whole button is one part: every click
// raises OnBtnClick (the usual place to open a pop-up menu).
//
// Thread contract: GUI thread only.

#include "ui/skin/dduiwidget.h"

namespace zarvelo {

class TDDUIImageList;

class TDDUIMenuButton : public TDDUIWidget {
    Q_OBJECT
public:
    explicit TDDUIMenuButton(QWidget* parent = nullptr);

    TNotifyEvent OnBtnClick;

    void SetPicture(const QPixmap& strip, int stateCount = 1);
    void LoadPicture(const QString& name, int stateCount = 1, const QString& dir = QString());
    void SetButtonSplitX(int x);
    [[nodiscard]] int ButtonSplitX() const { return FSplitX; }
    void SetCaption(const QString& caption);
    [[nodiscard]] const QString& Caption() const { return FCaption; }
    // Image list (not owned) and index of the image shown; -1 for none.
    void SetImages(const TDDUIImageList* images, int imageIndex);
    void SetMargins(int marginImage, int marginText);
    void SetWholeBtnMode(bool on);
    [[nodiscard]] bool WholeBtnMode() const { return FWholeBtnMode; }

    // The split position in the button's own coordinates.
    [[nodiscard]] int SplitPosition() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QString ShownText() const override { return FCaption; }

protected:
    void Clicked() override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap FPicture;
    int FStateCount = 1;
    int FSplitX = 0;
    QString FCaption;
    const TDDUIImageList* FImages = nullptr;
    int FImageIndex = -1;
    int FMarginImage = 2;
    int FMarginText = 2;
    bool FWholeBtnMode = false;
    bool FReleaseOnDropPart = false;
};

} // namespace zarvelo
