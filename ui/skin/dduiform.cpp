/*
 * Provides a frame widget that covers its parent, stays under the parent's other children and
 * turns mouse actions on it into window moves and resizes. The constructor makes a top-level
 * parent borderless and watches it through an event filter, so the frame's geometry, the maximise
 * button's look and the resize grips follow the window's size and state. Redraw lays the three
 * caption buttons out from the right edge and calls LayOutGrips, which places the eight TFormGrip
 * strips along the window's edges and corners. Moves and resizes are first offered to the window
 * manager through QWindow; when it declines, the frame or the grip moves or resizes the window
 * itself from the mouse.
 */
#include "ui/skin/dduiform.h"

#include "ui/skin/dduibutton.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace zarvelo {

namespace {
// Width in pixels of the band along the frame's own edges where a press starts a system resize.
constexpr int kResizeBorder = 4;
// Grips: the edges a few pixels thick, the corners square; the lower right
// corner, where users look for it, larger.
constexpr int kGripEdge = 3;
constexpr int kGripCorner = 5;
constexpr int kGripLowerRight = 10;

// Top-left and bottom-right corners get the falling diagonal cursor, the other two corners the
// rising one; a side edge gets the horizontal or vertical cursor.
Qt::CursorShape CursorFor(Qt::Edges edges) {
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge)) {
        return Qt::SizeFDiagCursor;
    }
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge)) {
        return Qt::SizeBDiagCursor;
    }
    return edges & (Qt::LeftEdge | Qt::RightEdge) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}
} // namespace

// A transparent strip along an edge or a corner of the window that resizes
// it.
class TFormGrip : public QWidget {
public:
    // The grip is a child of the window, not of the frame, so it can lie over the window's other
    // children; NoFocus keeps Tab from stopping on it.
    TFormGrip(QWidget* window, Qt::Edges edges) : QWidget(window), FEdges(edges) {
        setObjectName(QStringLiteral("FormGrip"));
        setCursor(CursorFor(edges));
        setFocusPolicy(Qt::NoFocus);
    }
    [[nodiscard]] Qt::Edges Edges() const { return FEdges; }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        QWindow* handle = window()->windowHandle();
        // startSystemResize returns true when the window manager takes over the resize; only
        // otherwise does the grip track the mouse itself.
        if (handle != nullptr && handle->startSystemResize(FEdges)) {
            return;
        }
        // No window manager to ask: the grip follows the mouse itself.
        FResizing = true;
        FStart = event->globalPosition().toPoint();
        // Later moves are measured from this press position and geometry, so each move recomputes
        // the size from scratch instead of adding up steps.
        FStartGeometry = window()->geometry();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!FResizing) {
            return;
        }
        // Example for the left grip: window x 100 to 499, minimum width 200; dragging −30 moves
        // the left side to 70, while dragging +250 is capped at 499 + 1 − 200 = 300, leaving
        // exactly 200 pixels.
        const QPoint d = event->globalPosition().toPoint() - FStart;
        const QSize min = window()->minimumSize();
        QRect g = FStartGeometry;
        if (FEdges & Qt::LeftEdge) {
            g.setLeft(std::min(g.left() + d.x(), g.right() + 1 - min.width()));
        } else if (FEdges & Qt::RightEdge) {
            g.setRight(std::max(g.right() + d.x(), g.left() + min.width() - 1));
        }
        if (FEdges & Qt::TopEdge) {
            g.setTop(std::min(g.top() + d.y(), g.bottom() + 1 - min.height()));
        } else if (FEdges & Qt::BottomEdge) {
            g.setBottom(std::max(g.bottom() + d.y(), g.top() + min.height() - 1));
        }
        window()->setGeometry(g);
    }
    // Any release ends a manual resize.
    void mouseReleaseEvent(QMouseEvent* /*event*/) override { FResizing = false; }

private:
    Qt::Edges FEdges;
    bool FResizing = false;
    QPoint FStart;
    QRect FStartGeometry;
};

// The frame covers the parent's client area and is lowered beneath the parent's other children;
// the caption buttons are its own children and act on the top-level window.
TDDUIForm::TDDUIForm(QWidget* parent)
    : TDDUIWidget(parent), FClose(new TDDUIButton(this)), FMin(new TDDUIButton(this)),
      FMax(new TDDUIButton(this)) {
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
    FMax->OnClick = [this](TDDUIWidget*) { ToggleMaximized(); };
    FClose->setAccessibleName(FClose->toolTip());
    FMin->setAccessibleName(FMin->toolTip());
    // Grips are made only when the parent is a top-level window, so for a plain parent FGrips
    // stays empty and LayOutGrips does nothing.
    if (parent != nullptr && parent->isWindow()) {
        for (const Qt::Edges edges :
             {Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge),
              Qt::Edges(Qt::BottomEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
              Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge}) {
            FGrips.push_back(new TFormGrip(parent, edges));
        }
    }
    // ShowMaximizedState must run before Redraw, which sizes the maximise button from the picture
    // it has just been given.
    ShowMaximizedState();
    Redraw();
}

void TDDUIForm::LoadSkin(const QString& dir) {
    // The maximise and restore pictures are only stored here; ShowMaximizedState hands the one
    // that fits the window's state to the button before Redraw measures it.
    FFramePicture = LoadSkinPicture(ImgFrame, dir);
    FLogoPicture = LoadSkinPicture(ImgLogo, dir);
    FClose->LoadPicture(ImgClose, BtnCaptionStateCount, dir);
    FMin->LoadPicture(ImgMin, BtnCaptionStateCount, dir);
    FMaxPicture = LoadSkinPicture(ImgMax, dir);
    FRestorePicture = LoadSkinPicture(ImgRestore, dir);
    ShowMaximizedState();
    Redraw();
}

int TDDUIForm::CaptionButtonWidth(const TDDUIButton* button) const {
    return StateSize(button->Picture(), BtnCaptionStateCount).width();
}

void TDDUIForm::Redraw() {
    // Buttons are placed right to left: close, then maximise, then minimise. Example: width 400,
    // BtnRightFix −2, close and minimise 28 wide, maximise off gives close at x 370 and minimise
    // at 342.
    int right = width() + BtnRightFix;
    for (TDDUIButton* button : {FClose, FMax, FMin}) {
        const int flag = button == FClose ? WbiMenu : button == FMax ? WbiMaximize : WbiMinimize;
        const bool wanted = (FormBtns & flag) != 0;
        const QSize size = StateSize(button->Picture(), BtnCaptionStateCount);
        // A button is shown only when FormBtns asks for it and it has a picture; isVisibleTo gives
        // the result even before the window is shown.
        button->setVisible(wanted && !size.isEmpty());
        if (button->isVisibleTo(this)) {
            right -= size.width();
            button->setGeometry(QRect(QPoint(right, BtnTopFix), size));
        }
    }
    LayOutGrips();
    update();
}

void TDDUIForm::ToggleMaximized() {
    QWidget* w = window();
    if (w->isMaximized()) {
        w->showNormal();
    } else {
        w->showMaximized();
    }
}

void TDDUIForm::ShowMaximizedState() {
    const bool maximized = window()->isMaximized();
    // The state count is applied again after every picture swap.
    FMax->SetPicture(maximized ? FRestorePicture : FMaxPicture);
    FMax->SetStateCount(BtnCaptionStateCount);
    const QString name = maximized ? QCoreApplication::translate("TDDUIForm", "还原")
                                   : QCoreApplication::translate("TDDUIForm", "最大化");
    FMax->setToolTip(name);
    FMax->setAccessibleName(name);
}

void TDDUIForm::LayOutGrips() {
    QWidget* w = parentWidget();
    // Grips appear only with SupportReSize while the window is neither maximised nor full screen.
    const bool on = w != nullptr && SupportReSize && !w->isMaximized() && !w->isFullScreen();
    const int W = w != nullptr ? w->width() : 0;
    const int H = w != nullptr ? w->height() : 0;
    for (TFormGrip* grip : FGrips) {
        const Qt::Edges e = grip->Edges();
        const bool corner =
            (e & (Qt::LeftEdge | Qt::RightEdge)) && (e & (Qt::TopEdge | Qt::BottomEdge));
        // Example for a 300×200 window: the bottom-right grip is 10×10 at 290,190, the left grip 3
        // wide at 0,5 and 200 − 5 − 10 = 185 high, the top grip at 5,0 and 300 − 15 = 285 wide.
        const int size = e == (Qt::BottomEdge | Qt::RightEdge) ? kGripLowerRight : kGripCorner;
        QRect r;
        if (corner) {
            r = QRect(e & Qt::LeftEdge ? 0 : W - size, e & Qt::TopEdge ? 0 : H - size, size, size);
        } else if (e & (Qt::LeftEdge | Qt::RightEdge)) {
            r = QRect(e & Qt::LeftEdge ? 0 : W - kGripEdge, kGripCorner, kGripEdge,
                      H - kGripCorner - kGripLowerRight);
        } else {
            r = QRect(kGripCorner, e & Qt::TopEdge ? 0 : H - kGripEdge,
                      W - kGripCorner - kGripLowerRight, kGripEdge);
        }
        grip->setGeometry(r);
        grip->setVisible(on);
        // Raising keeps the grips above every other child of the window, including ones added
        // after the frame.
        grip->raise();
    }
}

void TDDUIForm::SetCaption(const QString& caption) {
    FCaption = caption;
    update();
}

bool TDDUIForm::eventFilter(QObject* watched, QEvent* event) {
    // On a resize the frame covers the parent again and re-lays the caption buttons and the grips.
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        Redraw();
    } else if (watched == parent() && event->type() == QEvent::WindowStateChange) {
        // After maximising or restoring, the button switches between the maximise and restore
        // pictures and the grips are shown or hidden.
        ShowMaximizedState();
        LayOutGrips();
    } else if (watched == parent() && event->type() == QEvent::Show) {
        LayOutGrips(); // over the children made after the frame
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
        // The caption band is FormSplit.Top high, or taller when the font needs it; the text is
        // centred in it with TitleTopFix above and below. Example: FormSplit.Top 30, font height
        // 17, TitleTopFix 5 gives a band of 30 and a 20-pixel text rectangle at y 5.
        const int band = std::max(FormSplit.Top, painter.fontMetrics().height() + TitleTopFix);
        painter.drawText(QRect(titleLeft + TitleLeftFix, TitleTopFix,
                               width() - titleLeft - TitleLeftFix, band - 2 * TitleTopFix),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FCaption);
    }
}

// Left is tested before right and top before bottom, so on a frame narrower than two borders the
// left and top edges win. Example: width 400 puts x 396 to 399 on the right edge.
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
    // Resizing is tried first, and only at the border, with SupportReSize, while the window is not
    // maximised and only when the window manager accepts; a declined resize falls through to a
    // move.
    if (SupportReSize && edges && !window()->isMaximized() && handle != nullptr &&
        handle->startSystemResize(edges)) {
        return;
    }
    // Without CanMoveAny, presses below the caption band never move the window.
    if (!CanMove || (!CanMoveAny && pos.y() >= FormSplit.Top)) {
        return;
    }
    if (handle != nullptr && handle->startSystemMove()) {
        return;
    }
    FDragging = true;
    // Manual drag: the offset from the window's corner is kept, so the window follows the mouse
    // without jumping.
    FDragOffset = event->globalPosition().toPoint() - window()->pos();
}

void TDDUIForm::mouseMoveEvent(QMouseEvent* event) {
    TDDUIWidget::mouseMoveEvent(event);
    if (FDragging) {
        window()->move(event->globalPosition().toPoint() - FDragOffset);
    }
}

void TDDUIForm::mouseDoubleClickEvent(QMouseEvent* event) {
    TDDUIWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && (FormBtns & WbiMaximize) != 0 && CanMove &&
        event->position().y() < FormSplit.Top) {
        // The drag is ended so that moving the mouse after the double click does not drag the
        // window that was just maximised or restored.
        FDragging = false;
        ToggleMaximized();
    }
}

void TDDUIForm::mouseReleaseEvent(QMouseEvent* event) {
    // The drag ends before the base handler runs on release.
    FDragging = false;
    TDDUIWidget::mouseReleaseEvent(event);
}

} // namespace zarvelo
