#include "ui/skin/dduiform.h"

#include "ui/skin/dduibutton.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace zarvelo {

namespace {
constexpr int kResizeBorder = 4;
}

TDDUIForm::TDDUIForm(QWidget* parent)
    : TDDUIWidget(parent), FClose(new TDDUIButton(this)), FMin(new TDDUIButton(this)) {
    if (parent != nullptr) {
        if (parent->isWindow()) {
            parent->setWindowFlag(Qt::FramelessWindowHint, true);
        }
        parent->installEventFilter(this);
        setGeometry(parent->rect());
        lower();
    }
    FClose->setToolTip(QCoreApplication::translate("TDDUIForm", "关闭"));
    FMin->setToolTip(QCoreApplication::translate("TDDUIForm", "最小化"));
    FClose->OnClick = [this](TDDUIWidget*) { window()->close(); };
    FMin->OnClick = [this](TDDUIWidget*) { window()->showMinimized(); };
    Redraw();
}

void TDDUIForm::LoadSkin(const QString& dir) {
    FFramePicture = LoadSkinPicture(ImgFrame, dir);
    FLogoPicture = LoadSkinPicture(ImgLogo, dir);
    FClose->LoadPicture(ImgClose, BtnCaptionStateCount, dir);
    FMin->LoadPicture(ImgMin, BtnCaptionStateCount, dir);
    Redraw();
}

int TDDUIForm::CaptionButtonWidth(const TDDUIButton* button) const {
    return StateSize(button->Picture(), BtnCaptionStateCount).width();
}

void TDDUIForm::Redraw() {
    int right = width() + BtnRightFix;
    for (TDDUIButton* button : {FClose, FMin}) {
        const bool wanted = (FormBtns & (button == FClose ? WbiMenu : WbiMinimize)) != 0;
        const QSize size = StateSize(button->Picture(), BtnCaptionStateCount);
        button->setVisible(wanted && !size.isEmpty());
        if (button->isVisibleTo(this)) {
            right -= size.width();
            button->setGeometry(QRect(QPoint(right, BtnTopFix), size));
        }
    }
    update();
}

void TDDUIForm::SetCaption(const QString& caption) {
    FCaption = caption;
    update();
}

bool TDDUIForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        Redraw();
    }
    return TDDUIWidget::eventFilter(watched, event);
}

void TDDUIForm::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (FFramePicture.isNull()) {
        painter.fillRect(rect(), Qt::white);
    } else {
        DrawNineSlice(painter, rect(), FFramePicture, FormSplit);
    }
    int titleLeft = LogoLeftFix;
    if (!FLogoPicture.isNull()) {
        painter.drawPixmap(LogoLeftFix, LogoTopFix, FLogoPicture);
        titleLeft += FLogoPicture.width() + 4;
    }
    if (!FCaption.isEmpty()) {
        painter.setFont(CaptionFont.Font);
        painter.setPen(CaptionFont.Color);
        const int band = std::max(FormSplit.Top, painter.fontMetrics().height() + TitleTopFix);
        painter.drawText(QRect(titleLeft + TitleLeftFix, TitleTopFix,
                               width() - titleLeft - TitleLeftFix, band - 2 * TitleTopFix),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FCaption);
    }
}

Qt::Edges TDDUIForm::EdgesAt(QPoint pos) const {
    Qt::Edges edges;
    if (pos.x() < kResizeBorder) {
        edges |= Qt::LeftEdge;
    } else if (pos.x() >= width() - kResizeBorder) {
        edges |= Qt::RightEdge;
    }
    if (pos.y() < kResizeBorder) {
        edges |= Qt::TopEdge;
    } else if (pos.y() >= height() - kResizeBorder) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

void TDDUIForm::mousePressEvent(QMouseEvent* event) {
    TDDUIWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    QWindow* handle = window()->windowHandle();
    const Qt::Edges edges = EdgesAt(pos);
    if (SupportReSize && edges && handle != nullptr && handle->startSystemResize(edges)) {
        return;
    }
    if (!CanMove || (!CanMoveAny && pos.y() >= FormSplit.Top)) {
        return;
    }
    if (handle != nullptr && handle->startSystemMove()) {
        return;
    }
    FDragging = true;
    FDragOffset = event->globalPosition().toPoint() - window()->pos();
}

void TDDUIForm::mouseMoveEvent(QMouseEvent* event) {
    TDDUIWidget::mouseMoveEvent(event);
    if (FDragging) {
        window()->move(event->globalPosition().toPoint() - FDragOffset);
    }
}

void TDDUIForm::mouseReleaseEvent(QMouseEvent* event) {
    FDragging = false;
    TDDUIWidget::mouseReleaseEvent(event);
}

} // namespace zarvelo
