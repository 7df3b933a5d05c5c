#pragma once

// Skinned edit with a button inside: a one-line text field over a background
// picture (ImgEdit, or ImgInput while the field has the keyboard focus, each
// split at Imgx1 / ImgX2), with a state-strip button (ImgExtra, ExtraStateCount
// states: normal, over, down) at its right edge, OutWidth pixels in. The text
// sits Boxoffset pixels inside the background; SelColor is the selection's
// colour.
//
// Events: OnGetFocus and OnLostFocus when the text field gains or loses the
// focus; OnKeyPress for every key that types a character, with Enter given as
// 13 (setting Key to 0 swallows the key); OnBtnExtraClick for a click on the
// button.
//
// Thread contract: GUI thread only.

#include "ui/skin/dduiwidget.h"

class QLineEdit;

namespace zarvelo {

class TDDUIEdit : public TDDUIWidget {
    Q_OBJECT
public:
    using TKeyPressEvent = std::function<void(TDDUIEdit* Sender, QChar& Key)>;

    explicit TDDUIEdit(QWidget* parent = nullptr);

    TNotifyEvent OnGetFocus;
    TNotifyEvent OnLostFocus;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnBtnExtraClick;

    [[nodiscard]] QString Text() const;
    void SetText(const QString& text);

    void SetImgEdit(const QPixmap& picture);
    void SetImgInput(const QPixmap& picture);
    void SetImgExtra(const QPixmap& strip);
    void SetEditStateCount(int count);
    void SetExtraStateCount(int count);
    void SetImgX(int imgx1, int imgX2);
    void SetBoxoffset(int offset);
    void SetOutWidth(int width);
    void SetSelColor(const QColor& color);

    // The text field inside (focus, tests).
    [[nodiscard]] QLineEdit* LineEdit() const { return FEdit; }
    // The button's rectangle in the edit's coordinates.
    [[nodiscard]] QRect ExtraRect() const;
    // Clicks the button inside, as the mouse would.
    void ClickExtra();
    [[nodiscard]] QString ShownText() const override { return Text(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Clicked() override;
    void FontsChanged() override { ApplyColors(); }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyColors();
    void LayoutEdit();

    QLineEdit* FEdit; // child
    QPixmap FImgEdit;
    QPixmap FImgInput;
    QPixmap FImgExtra;
    int FEditStateCount = 1;
    int FExtraStateCount = 1;
    TSplit FSplit;
    int FBoxoffset = 3;
    int FOutWidth = 2;
    QColor FSelColor = QColor(kAccentColor);
    bool FExtraOver = false;
    bool FExtraDown = false; // the last press was on the button
    bool FExtraUp = false;   // the last release was on the button
};

} // namespace zarvelo
