#pragma once

// Skinned panel: a white surface, or a picture stretched by ImgSplit, or
// nothing (transparent). After its own drawing it raises OnAfterDraw, whose
// painter, like the work rectangle and the mouse event coordinates of the
// panel, uses the client coordinates of the panel's window: owners that draw
// on several controls of one window keep one coordinate system.
//
// Thread contract: GUI thread only.

#include "ui/skin/dduiwidget.h"

namespace zarvelo {

class TDDUIPanel : public TDDUIWidget {
    Q_OBJECT
public:
    using TAfterDrawEvent =
        std::function<void(TDDUIPanel* Sender, QPainter& ACanvas, const QRect& WorkRect)>;

    explicit TDDUIPanel(QWidget* parent = nullptr);

    TAfterDrawEvent OnAfterDraw;

    // Fill colour (white by default); an invalid colour fills nothing.
    void SetColor(const QColor& color);
    [[nodiscard]] const QColor& Color() const { return FColor; }
    // Background picture, drawn instead of the colour when set.
    void SetPicture(const QPixmap& picture);
    void LoadPicture(const QString& name, const QString& dir = QString());
    [[nodiscard]] const QPixmap& Picture() const { return FPicture; }
    void SetImgSplit(const TSplit& split);
    [[nodiscard]] const TSplit& ImgSplit() const { return FImgSplit; }

    // The panel's rectangle in its window's client coordinates.
    [[nodiscard]] QRect WorkRect() const;

protected:
    [[nodiscard]] QPoint EventPoint(QPoint local) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FColor = Qt::white;
    QPixmap FPicture;
    TSplit FImgSplit;
};

} // namespace zarvelo
