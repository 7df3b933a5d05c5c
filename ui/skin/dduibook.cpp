#include "ui/skin/dduibook.h"

#include <QApplication>

#include <algorithm>

namespace zarvelo {

TDDuiBook::TDDuiBook(QWidget* parent) : QWidget(parent) {}

TDDUIPage* TDDuiBook::AddPage(const QString& name) {
    auto* page = new TDDUIPage(this);
    page->setObjectName(name);
    page->setGeometry(rect());
    FPages.push_back(page);
    if (FActive < 0) {
        FActive = 0;
    }
    page->setVisible(PageCount() - 1 == FActive);
    return page;
}

TDDUIPage* TDDuiBook::Pages(int index) const {
    return index >= 0 && index < PageCount() ? FPages[static_cast<size_t>(index)] : nullptr;
}

void TDDuiBook::SetActivePageIndex(int index) {
    if (index < 0 || index >= PageCount() || index == FActive) {
        return;
    }
    TDDUIPage* leaving = Pages(FActive);
    FActive = index;
    TDDUIPage* shown = Pages(FActive);
    shown->setVisible(true);
    // The focus stays in the book: hiding the page that holds it would hand it
    // to the next control of the window's chain, a caption button maybe.
    QWidget* focus = QApplication::focusWidget();
    if (leaving != nullptr && focus != nullptr && leaving->isAncestorOf(focus)) {
        QWidget* next = shown;
        for (QWidget* w = shown->nextInFocusChain(); w != shown; w = w->nextInFocusChain()) {
            if (shown->isAncestorOf(w) && w->isVisibleTo(shown) && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus) != 0) {
                next = w;
                break;
            }
        }
        next->setFocus(Qt::OtherFocusReason);
    }
    for (int i = 0; i < PageCount(); ++i) {
        FPages[static_cast<size_t>(i)]->setVisible(i == FActive);
    }
}

void TDDuiBook::SetActivePage(TDDUIPage* page) {
    const auto it = std::find(FPages.begin(), FPages.end(), page);
    if (it != FPages.end()) {
        SetActivePageIndex(static_cast<int>(it - FPages.begin()));
    }
}

void TDDuiBook::LayoutPages() {
    for (TDDUIPage* page : FPages) {
        page->setGeometry(rect());
    }
}

void TDDuiBook::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutPages();
}

} // namespace zarvelo
