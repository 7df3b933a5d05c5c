/*
 * Exposes the thumbnail list box to Qt accessibility as a list whose children are one interface
 * per loaded cell. A factory installed once maps each TWP_PrevListBox to
 * TWP_PrevListBoxAccessible. Its child() creates TWPCellAccessible objects lazily, registers them
 * with QAccessible and caches their ids by (page, cell). Each cell interface keeps only a guarded
 * box pointer, the box generation and its indices, and looks its cell up again on every query, so
 * a rebuilt list turns it invalid instead of dangling. Purge drops every cached id once the box
 * generation moves on.
 */
#include "ui/listbox/wpprevaccessible.h"

#include "ui/listbox/wpprevlistbox.h"

#include <QCoreApplication>
#include <QPointer>

namespace zarvelo {

namespace {

// Function-local static, so the press action name is built once on first call and the same string
// is compared in doAction.
const QString& PressName() {
    static const QString name = QAccessibleActionInterface::pressAction();
    return name;
}

// Identity is (generation, page, cell) rather than a TWPInfo pointer, because ClearPages bumps the
// generation and frees the cells.
class TWPCellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TWPCellAccessible(TWP_PrevListBox* box, quint64 generation, int page, int cell)
        : FBox(box), FGeneration(generation), FPage(page), FCell(cell) {}

    // Null when the box is gone, when its generation differs from the stamped one, when the page
    // or cell index no longer resolves, or when the cell is not loaded yet. Every other method
    // goes through this, so a stale interface answers as invalid and empty.
    [[nodiscard]] TWPInfo* Cell() const {
        if (FBox.isNull() || FBox->Generation() != FGeneration) {
            return nullptr;
        }
        TWP_PrevPage* page = FBox->Pages(FPage);
        TWPInfo* cell = page != nullptr ? page->Items(FCell) : nullptr;
        return cell != nullptr && cell->IsLoaded() ? cell : nullptr;
    }

    bool isValid() const override { return Cell() != nullptr; }
    // A cell has no QObject of its own; its lifetime runs through the id the parent registers and
    // deletes.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return FBox.isNull() ? nullptr : FBox->window()->windowHandle();
    }
    QAccessibleInterface* parent() const override {
        return FBox.isNull() ? nullptr : QAccessible::queryAccessibleInterface(FBox.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override {
        const TWPInfo* cell = Cell();
        if (cell == nullptr) {
            return {};
        }
        switch (t) {
        case QAccessible::Name:
            return CellAccessibleName(*cell);
        case QAccessible::Description:
            return FBox->CellHint(cell);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    // ClientRect is in box coordinates; mapping its top-left through the box gives the screen
    // rectangle.
    QRect rect() const override {
        const TWPInfo* cell = Cell();
        if (cell == nullptr) {
            return {};
        }
        const QRect r = cell->ClientRect();
        return QRect(FBox->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        const TWPInfo* cell = Cell();
        if (cell == nullptr) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        // Focused also needs keyboard focus on the box; selected follows the focus cell alone.
        s.focused = FBox->hasFocus() && FBox->FocusCell() == cell;
        s.selected = FBox->FocusCell() == cell;
        // A cell outside the box's rectangle is offscreen; when the box itself is hidden the cell
        // is invisible as well.
        if (!FBox->isVisible() || !cell->ClientRect().intersects(FBox->rect())) {
            s.invisible = !FBox->isVisible();
            s.offscreen = true;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    // Press comes first. Tool actions are listed only if LayOutToolsFor accepts the cell, and that
    // call attaches the box's shared hover tools to this cell. Tools without a visible hint, such
    // as the one with no hint in the tool table, are skipped.
    QStringList actionNames() const override {
        TWPInfo* cell = Cell();
        if (cell == nullptr) {
            return {};
        }
        QStringList names{PressName()};
        if (FBox->LayOutToolsFor(cell)) {
            TWPHotTool& tools = FBox->HotTool();
            for (int i = 0; i < tools.Count(); ++i) {
                const TControlInfo* t = tools.Items(i);
                if (t->Visible() && t->ShowHint() && !t->Hint().isEmpty()) {
                    names << t->Hint();
                }
            }
        }
        return names;
    }

    QString localizedActionDescription(const QString& name) const override { return name; }

    // Press focuses and opens the cell as Enter does. Any other name is matched against tool hints
    // after the tools are laid out on this cell; the first visible hinted tool with that hint is
    // clicked, and unknown names do nothing.
    void doAction(const QString& name) override {
        TWPInfo* cell = Cell();
        if (cell == nullptr) {
            return;
        }
        if (name == PressName()) {
            FBox->SetFocusCell(cell);
            FBox->OpenCell(cell);
            return;
        }
        if (!FBox->LayOutToolsFor(cell)) {
            return;
        }
        TWPHotTool& tools = FBox->HotTool();
        for (int i = 0; i < tools.Count(); ++i) {
            TControlInfo* t = tools.Items(i);
            if (t->Visible() && t->ShowHint() && t->Hint() == name) {
                t->Click();
                return;
            }
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<TWP_PrevListBox> FBox;
    quint64 FGeneration;
    int FPage;
    int FCell;
};

// Claims only TWP_PrevListBox objects; returning null for anything else lets other factories
// answer.
QAccessibleInterface* ListBoxFactory(const QString&, QObject* object) {
    if (auto* box = qobject_cast<TWP_PrevListBox*>(object)) {
        return new TWP_PrevListBoxAccessible(box);
    }
    return nullptr;
}

} // namespace

// Page order, then cell order. Items without a page and unloaded cells are skipped, so child
// indices are positions in this vector and shift as cells load.
std::vector<TWPInfo*> LoadedCells(const TWP_PrevListBox& box) {
    std::vector<TWPInfo*> cells;
    for (int i = 0; i < box.Count(); ++i) {
        if (TWP_PrevPage* page = box.Pages(i)) {
            for (int c = 0; c < page->Count(); ++c) {
                if (page->Items(c)->IsLoaded()) {
                    cells.push_back(page->Items(c));
                }
            }
        }
    }
    return cells;
}

// rtag first, then tag, else a translated prefix followed by the numeric id; a cell without a unit
// gets an empty name.
QString CellAccessibleName(const TWPInfo& cell) {
    const TWP_UnitPtr unit = cell.WPU();
    if (unit == nullptr) {
        return {};
    }
    if (!unit->rtag.isEmpty()) {
        return unit->rtag;
    }
    if (!unit->tag.isEmpty()) {
        return unit->tag;
    }
    return QCoreApplication::translate("TWPPrevListBox", "壁纸 ") + QString::number(unit->id);
}

TWP_PrevListBoxAccessible::TWP_PrevListBoxAccessible(TWP_PrevListBox* box)
    : QAccessibleWidget(box, QAccessible::List) {}

// Deletes every cell interface still registered for this list.
TWP_PrevListBoxAccessible::~TWP_PrevListBoxAccessible() {
    for (const auto& [key, id] : FCells) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

TWP_PrevListBox* TWP_PrevListBoxAccessible::Box() const {
    return static_cast<TWP_PrevListBox*>(widget());
}

// Const because const child() calls it. When the box generation differs from the one the cache was
// built for, every cached interface is deleted and the cache resynced, so no cell of an old list
// is handed out again.
void TWP_PrevListBoxAccessible::Purge() const {
    if (FGeneration == Box()->Generation()) {
        return;
    }
    for (const auto& [key, id] : FCells) {
        QAccessible::deleteAccessibleInterface(id);
    }
    FCells.clear();
    FGeneration = Box()->Generation();
}

// Counts loaded cells only, so the count grows as thumbnails arrive; it does not Purge.
int TWP_PrevListBoxAccessible::childCount() const {
    return static_cast<int>(LoadedCells(*Box()).size());
}

QAccessibleInterface* TWP_PrevListBoxAccessible::child(int index) const {
    Purge();
    const std::vector<TWPInfo*> cells = LoadedCells(*Box());
    if (index < 0 || index >= static_cast<int>(cells.size())) {
        return nullptr;
    }
    const TWPInfo* cell = cells[static_cast<size_t>(index)];
    // Keyed by page index and position within the page, matching how TWPCellAccessible looks its
    // cell up again.
    const std::pair key{cell->Parent()->PageIndex(), cell->Parent()->IndexOf(cell)};
    if (const auto it = FCells.find(key); it != FCells.end()) {
        return QAccessible::accessibleInterface(it->second);
    }
    // Stamped with FGeneration, which Purge has just synced to the box. The registered id is kept
    // so Purge and the destructor can delete it.
    auto* iface = new TWPCellAccessible(Box(), FGeneration, key.first, key.second);
    FCells[key] = QAccessible::registerAccessibleInterface(iface);
    return iface;
}

// Linear search through child(), which creates and caches any interface not yet made; a child not
// found gives -1.
int TWP_PrevListBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const int n = childCount();
    for (int i = 0; i < n; ++i) {
        if (this->child(i) == child) {
            return i;
        }
    }
    return -1;
}

// x and y are screen coordinates, compared with each cell's screen rectangle; the first cell
// containing the point wins.
QAccessibleInterface* TWP_PrevListBoxAccessible::childAt(int x, int y) const {
    const int n = childCount();
    for (int i = 0; i < n; ++i) {
        QAccessibleInterface* c = child(i);
        if (c != nullptr && c->rect().contains(x, y)) {
            return c;
        }
    }
    return nullptr;
}

// Falls back to a translated default name when the widget supplies none.
QString TWP_PrevListBoxAccessible::text(QAccessible::Text t) const {
    QString s = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && s.isEmpty()) {
        s = QCoreApplication::translate("TWPPrevListBox", "壁纸列表");
    }
    return s;
}

// The static initializer runs once, so each new list box calling this installs the factory only on
// the first call.
void InstallListBoxAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&ListBoxFactory);
        return true;
    }();
    (void)installed;
}

} // namespace zarvelo
