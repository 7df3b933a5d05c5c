#pragma once

// Skinned label: one line of text in the state fonts (normal, over, down,
// disabled), left-aligned or centred. With HoverLook off the label keeps
// its normal font (and the disabled one when disabled); with it on, the
// mouse-over and pressed looks are used, as link labels do.
//
// Thread contract: GUI thread only.

#include "ui/skin/dduiwidget.h"

namespace zarvelo {

class TDDUILabel : public TDDUIWidget {
    Q_OBJECT
public:
    explicit TDDUILabel(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    [[nodiscard]] const QString& Caption() const { return FCaption; }
    // Qt::AlignLeft or Qt::AlignHCenter (vertically always centred).
    void SetAlignment(Qt::Alignment alignment);
    [[nodiscard]] Qt::Alignment Alignment() const { return FAlignment; }
    void SetHoverLook(bool on);
    [[nodiscard]] bool HoverLook() const { return FHoverLook; }
    // The link look: link fonts, hover look, hand cursor; a link takes the
    // keyboard focus and is clicked with Enter or Space.
    void SetLinkLook();

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QString ShownText() const override { return FCaption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FCaption;
    Qt::Alignment FAlignment = Qt::AlignLeft;
    bool FHoverLook = false;
};

} // namespace zarvelo
