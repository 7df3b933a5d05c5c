#pragma once

// Skinned check box drawn from a strip of four check states, in the order
// unchecked, unchecked with the mouse over it, checked, checked with the
// mouse over it; disabled draws the normal state of its check half faded.
// A caption, when set, is drawn right of the state picture.
//
// A click toggles Checked and then raises OnClick; SetChecked raises nothing.
//
// Thread contract: GUI thread only.

#include "ui/skin/dduiwidget.h"

namespace zarvelo {

class TDDUICheckBox : public TDDUIWidget {
    Q_OBJECT
public:
    static constexpr int kCheckStateCount = 4;

    explicit TDDUICheckBox(QWidget* parent = nullptr);

    void SetPicture(const QPixmap& strip);
    void LoadPicture(const QString& name, const QString& dir = QString());
    [[nodiscard]] const QPixmap& Picture() const { return FPicture; }
    void SetCaption(const QString& caption);
    [[nodiscard]] const QString& Caption() const { return FCaption; }
    [[nodiscard]] bool Checked() const { return FChecked; }
    void SetChecked(bool checked);
    // Index of the state slice drawn now (0 … 3).
    [[nodiscard]] int CheckStateIndex() const;
    [[nodiscard]] QString ShownText() const override { return FCaption; }

protected:
    void Clicked() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap FPicture;
    QString FCaption;
    bool FChecked = false;
};

} // namespace zarvelo
