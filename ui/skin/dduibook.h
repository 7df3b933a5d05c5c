#pragma once

// Book of pages: pages fill the book and exactly one (the active page) is
// shown. Book and pages draw nothing of their own. When the page that goes
// holds the keyboard focus, the focus moves to the first control of the new
// page that takes the Tab key (else to the page itself), never out of the
// book.
//
// Thread contract: GUI thread only.

#include <QWidget>

#include <vector>

namespace zarvelo {

class TDDUIPage : public QWidget {
    Q_OBJECT
public:
    explicit TDDUIPage(QWidget* parent = nullptr) : QWidget(parent) {}
};

class TDDuiBook : public QWidget {
    Q_OBJECT
public:
    explicit TDDuiBook(QWidget* parent = nullptr);

    // Appends a page (the first page becomes the active one).
    TDDUIPage* AddPage(const QString& name = QString());
    [[nodiscard]] int PageCount() const { return static_cast<int>(FPages.size()); }
    // The page at index, nullptr out of range.
    [[nodiscard]] TDDUIPage* Pages(int index) const;
    [[nodiscard]] int ActivePageIndex() const { return FActive; }
    [[nodiscard]] TDDUIPage* ActivePage() const { return Pages(FActive); }
    // Shows the page at index; an index out of range is ignored.
    void SetActivePageIndex(int index);
    void SetActivePage(TDDUIPage* page);
    // Sizes the pages to the book now (a book not shown yet gets its resize
    // event only when it is shown).
    void LayoutPages();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<TDDUIPage*> FPages; // children of the book
    int FActive = -1;
};

} // namespace zarvelo
