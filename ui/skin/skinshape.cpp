#include "ui/skin/skinshape.h"

#include "platform/compositing.h"

#include <QBitmap>
#include <QPainter>
#include <QWidget>

namespace zarvelo {

void SetSkinShape(QWidget& window, const QPixmap& picture, const TSplit& split) {
    if (picture.isNull() || !picture.hasAlphaChannel() || window.size().isEmpty() ||
        platform::ScreenComposited()) {
        window.clearMask();
        return;
    }
    QPixmap drawn(window.size());
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        DrawNineSlice(painter, QRect(QPoint(0, 0), window.size()), picture, split);
    }
    window.setMask(drawn.mask());
}

} // namespace zarvelo
