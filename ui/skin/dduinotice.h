#pragma once

// A short notice inside a window: the outcome of an action ("壁纸设置成功",
// "保存失败：…") in a rounded box at the bottom centre of its parent, over the
// other controls. A success goes by itself after a moment, a failure stays
// longer; a click closes it and the pointer over it keeps it. It never takes
// the keyboard focus and never blocks. Screen readers read it as a label and
// hear it as an alert when it appears.
//
// One notice per window: a new notice replaces the one on show.
//
// Thread contract: GUI thread only.

#include "ui/skin/dduilabel.h"

#include <QTimer>

namespace zarvelo {

class TDDUINotice : public TDDUILabel {
    Q_OBJECT
public:
    enum TKind { nkSuccess, nkFailure };
    static constexpr int kSuccessMs = 3000;
    static constexpr int kFailureMs = 8000;
    // Longer texts are cut: a notice is no place for a document.
    static constexpr int kMaxChars = 400;

    explicit TDDUINotice(QWidget* parent);

    // Shows the text (cut to kMaxChars) and restarts the time it stays.
    void ShowNotice(const QString& text, TKind kind);
    [[nodiscard]] TKind Kind() const { return FKind; }
    // The y of the notice's bottom edge in its parent.
    void SetBottom(int bottom);

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void noticeShown(const QString& text, bool success);

protected:
    void paintEvent(QPaintEvent* event) override;
    void Clicked() override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Place();
    [[nodiscard]] QRect TextRect(int width) const;

    TKind FKind = nkSuccess;
    int FBottom = -1;
    QTimer FTimer;
};

} // namespace zarvelo
