/*
 * Gives the kit's skinned controls accessibility interfaces through a factory that Qt consults for
 * each object. Plain controls get a ControlAccessible whose role, name, value, state and actions
 * are read live from the control. Pop-up menus and list views get an ItemOwnerAccessible whose
 * children are small item interfaces addressed by index, not by widget. Each item interface holds
 * only a guarded pointer to its owner and an index, and looks the item up again on every query. It
 * therefore reports itself invalid once the owner is gone or the index runs past the owner's
 * count. InstallSkinAccessibility registers the factory only once.
 */
#include "ui/skin/skinaccessible.h"

#include "ui/skin/dduibutton.h"
#include "ui/skin/dduicheckbox.h"
#include "ui/skin/dduiedit.h"
#include "ui/skin/dduiimages.h"
#include "ui/skin/dduilabel.h"
#include "ui/skin/dduilistbox.h"
#include "ui/skin/dduilistview.h"
#include "ui/skin/dduimenubutton.h"
#include "ui/skin/dduipopupmenu.h"
#include "ui/skin/dduiscrollbar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QPointer>

#include <mutex>
#include <vector>

namespace zarvelo {

namespace {

QString PressAction() {
    return QAccessibleActionInterface::pressAction();
}

// The name of a widget: its accessible name, else what it shows, else its
// tool tip.
QString WidgetName(const QWidget* widget, const QString& shown) {
    if (!widget->accessibleName().isEmpty()) {
        return widget->accessibleName();
    }
    if (!shown.isEmpty()) {
        return shown;
    }
    return widget->toolTip();
}

// A kit control derived from TDDUIWidget.
class ControlAccessible : public QAccessibleWidget {
public:
    // The role given here is the fallback that role() returns for controls other than buttons and
    // labels.
    ControlAccessible(TDDUIWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}

    [[nodiscard]] TDDUIWidget* control() const { return static_cast<TDDUIWidget*>(widget()); }

    // Buttons and labels can change look at run time, so their role is decided on each query. A
    // tab button reads as a page tab and a label with the hover look reads as a link, overriding
    // the role the factory passed in.
    [[nodiscard]] QAccessible::Role role() const override {
        if (const auto* button = qobject_cast<const TDDUIButton*>(control())) {
            return button->ButtonTab() ? QAccessible::PageTab : QAccessible::PushButton;
        }
        if (const auto* label = qobject_cast<const TDDUILabel*>(control())) {
            return label->HoverLook() ? QAccessible::Link : QAccessible::StaticText;
        }
        return QAccessibleWidget::role();
    }

    // An edit's text is reported as its Value and kept out of its Name. So an edit is named by its
    // accessible name, else its tool tip. For example, a button with no accessible name that shows
    // "OK" is named "OK".
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            if (qobject_cast<const TDDUIEdit*>(control()) != nullptr) {
                return WidgetName(control(), QString());
            }
            return WidgetName(control(), control()->ShownText());
        case QAccessible::Value:
            if (qobject_cast<const TDDUIEdit*>(control()) != nullptr) {
                return control()->ShownText();
            }
            return {};
        default:
            return QAccessibleWidget::text(t);
        }
    }

    // Extra flags are added on top of the widget's own states. Tab buttons report checked and
    // selected together from Selected(). An edit takes its focus from the inner QLineEdit, which
    // holds the keyboard focus rather than the wrapper.
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (const auto* button = qobject_cast<const TDDUIButton*>(control())) {
            if (button->ButtonTab()) {
                s.checkable = true;
                s.selectable = true;
                s.checked = button->Selected();
                s.selected = button->Selected();
            }
        } else if (const auto* box = qobject_cast<const TDDUICheckBox*>(control())) {
            s.checkable = true;
            s.checked = box->Checked();
        } else if (const auto* edit = qobject_cast<const TDDUIEdit*>(control())) {
            s.editable = true;
            s.focused = edit->LineEdit()->hasFocus();
        }
        return s;
    }

    // Every control is pressable except a label without the hover look, that is, a label that is
    // not a link.
    [[nodiscard]] bool pressable() const {
        const auto* label = qobject_cast<const TDDUILabel*>(control());
        return label == nullptr || label->HoverLook();
    }

    // Press comes first, toggle only for check boxes, then whatever actions the base class offers.
    [[nodiscard]] QStringList actionNames() const override {
        QStringList names;
        if (pressable()) {
            names << PressAction();
        }
        if (qobject_cast<const TDDUICheckBox*>(control()) != nullptr) {
            names << QAccessibleActionInterface::toggleAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    // A disabled control ignores every action, the base class's included. Press and toggle both
    // end in the same click. An edit runs its extra-button click instead of PerformClick.
    void doAction(const QString& actionName) override {
        if (!control()->isEnabled()) {
            return;
        }
        if ((actionName == PressAction() && pressable()) ||
            actionName == QAccessibleActionInterface::toggleAction()) {
            if (auto* edit = qobject_cast<TDDUIEdit*>(control())) {
                edit->ClickExtra();
            } else {
                control()->PerformClick();
            }
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

    // Space and Return are announced only for pressable controls other than edits. An edit's press
    // goes to its extra button, not to a key.
    [[nodiscard]] QStringList keyBindingsForAction(const QString& actionName) const override {
        if (actionName == PressAction() && pressable() &&
            qobject_cast<const TDDUIEdit*>(control()) == nullptr) {
            return {QStringLiteral("Space"), QStringLiteral("Return")};
        }
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }
};

// A child without a widget of its own: an item of a menu or a list view, by
// its index.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // FIndex is fixed at creation, so the interface stands for a position in the owner, not for a
    // particular item object.
    ItemAccessible(QWidget* owner, int index) : FOwner(owner), FIndex(index) {}

    // The interface turns invalid once the owner widget is destroyed, because the QPointer then
    // reads null, or once the index no longer names an item.
    [[nodiscard]] bool isValid() const override { return FOwner != nullptr && exists(); }
    // An item has no QObject of its own; its owner is reached through parent().
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override {
        return FOwner != nullptr ? FOwner->windowHandle() : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override {
        return nullptr;
    }
    [[nodiscard]] QAccessibleInterface* parent() const override {
        return FOwner != nullptr ? QAccessible::queryAccessibleInterface(FOwner) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* /*child*/) const override {
        return -1;
    }
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
    // The item's rectangle is mapped from owner coordinates to screen coordinates. An empty local
    // rectangle, such as a closed menu or an item the owner gives no area, stays empty rather than
    // mapping to a point.
    [[nodiscard]] QRect rect() const override {
        if (FOwner == nullptr) {
            return {};
        }
        const QRect r = localRect();
        return r.isEmpty() ? QRect() : QRect(FOwner->mapToGlobal(r.topLeft()), r.size());
    }
    // Only the action interface is offered; every other interface type gets nullptr.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    [[nodiscard]] QStringList actionNames() const override {
        return pressable() ? QStringList{PressAction()} : QStringList{};
    }
    void doAction(const QString& actionName) override {
        if (actionName == PressAction() && FOwner != nullptr && pressable()) {
            press();
        }
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString& /*actionName*/) const override {
        return {};
    }

protected:
    [[nodiscard]] virtual bool exists() const = 0;
    [[nodiscard]] virtual QRect localRect() const = 0;
    [[nodiscard]] virtual bool pressable() const { return true; }
    virtual void press() = 0;

    // A QPointer, so every query can see that the owner has been deleted instead of touching freed
    // memory.
    QPointer<QWidget> FOwner;
    int FIndex;
};

class MenuItemAccessible : public ItemAccessible {
public:
    using ItemAccessible::ItemAccessible;

    // Null when the owner is gone, is not a TDDUIPopupMenu, or has no item at FIndex.
    [[nodiscard]] TDDUIMenuItem* item() const {
        auto* menu = qobject_cast<TDDUIPopupMenu*>(FOwner.data());
        return menu != nullptr ? menu->Items(FIndex) : nullptr;
    }
    // Separators have no name; every other item is named by its caption.
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        const TDDUIMenuItem* it = item();
        return it != nullptr && t == QAccessible::Name && !it->IsSeparator() ? it->Caption
                                                                             : QString();
    }
    [[nodiscard]] QAccessible::Role role() const override {
        const TDDUIMenuItem* it = item();
        return it != nullptr && it->IsSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    // A missing item is reported only as invalid. An item counts as invisible when it is hidden,
    // its menu is closed, or the menu gives it an empty rectangle. The hot item is reported as
    // both focused and hot-tracked.
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State s;
        const TDDUIMenuItem* it = item();
        if (it == nullptr) {
            s.invalid = true;
            return s;
        }
        const auto* menu = it->Menu();
        s.invisible =
            !it->Visible || menu == nullptr || !menu->isVisible() || menu->ItemRect(it).isEmpty();
        s.disabled = !it->Enabled;
        s.checkable = it->Kind != mkNormal;
        s.checked = it->Checked;
        s.selectable = true;
        s.selected = it->Selected;
        s.focused = menu != nullptr && menu->HotItem() == it;
        s.hotTracked = s.focused;
        return s;
    }

protected:
    [[nodiscard]] bool exists() const override { return item() != nullptr; }
    [[nodiscard]] QRect localRect() const override {
        const TDDUIMenuItem* it = item();
        return it != nullptr && it->Menu() != nullptr ? it->Menu()->ItemRect(it) : QRect();
    }
    // Disabled items and separators cannot be pressed, so they offer no press action.
    [[nodiscard]] bool pressable() const override {
        const TDDUIMenuItem* it = item();
        return it != nullptr && it->Enabled && !it->IsSeparator();
    }
    void press() override {
        TDDUIMenuItem* it = item();
        if (it != nullptr) {
            it->Menu()->ClickItem(it);
        }
    }
};

class ListViewItemAccessible : public ItemAccessible {
public:
    using ItemAccessible::ItemAccessible;

    // Null when the owner is gone, is not a TDDUIListView, or has no item at FIndex.
    [[nodiscard]] TDDUIListItem* item() const {
        auto* view = qobject_cast<TDDUIListView*>(FOwner.data());
        return view != nullptr ? view->Items(FIndex) : nullptr;
    }
    // The item's own AccessibleName wins; the caption is used only when that is empty.
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        const TDDUIListItem* it = item();
        if (it == nullptr || t != QAccessible::Name) {
            return {};
        }
        return it->AccessibleName.isEmpty() ? it->Caption : it->AccessibleName;
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ListItem; }
    // The view exists whenever item() is non-null, since item() reached the item through it.
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State s;
        const TDDUIListItem* it = item();
        if (it == nullptr) {
            s.invalid = true;
            return s;
        }
        auto* view = qobject_cast<TDDUIListView*>(FOwner.data());
        s.invisible = !view->isVisible();
        s.selectable = true;
        s.selected = it->Selected();
        s.hotTracked = view->HotItem() == it;
        return s;
    }

protected:
    [[nodiscard]] bool exists() const override { return item() != nullptr; }
    [[nodiscard]] QRect localRect() const override {
        auto* view = qobject_cast<TDDUIListView*>(FOwner.data());
        const TDDUIListItem* it = item();
        return view != nullptr && it != nullptr ? view->ItemRect(it) : QRect();
    }
    void press() override {
        auto* view = qobject_cast<TDDUIListView*>(FOwner.data());
        view->ClickItem(item());
    }
};

// A widget whose children are its items (menu, list view): the item
// interfaces are made on demand, one per index, and live as long as this one.
template <typename Item> class ItemOwnerAccessible : public QAccessibleWidget {
public:
    using CountFn = int (*)(const QWidget*);

    ItemOwnerAccessible(QWidget* widget, QAccessible::Role role, CountFn count)
        : QAccessibleWidget(widget, role), FCount(count) {}
    // The item interfaces are registered with QAccessible, which owns them. They are released here
    // explicitly, so they never outlive the widget interface that made them.
    ~ItemOwnerAccessible() override {
        for (const QAccessible::Id id : FIds) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
    ItemOwnerAccessible(const ItemOwnerAccessible&) = delete;
    ItemOwnerAccessible& operator=(const ItemOwnerAccessible&) = delete;

    [[nodiscard]] int childCount() const override { return FCount(widget()); }
    // Interfaces are created for every index up to the one asked for, in order, so FIds[i] always
    // belongs to index i. For example, a first call child(2) creates items 0, 1 and 2. The ids
    // stay registered if the count later shrinks.
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        while (static_cast<int>(FIds.size()) <= index) {
            auto* item = new Item(widget(), static_cast<int>(FIds.size()));
            FIds.push_back(QAccessible::registerAccessibleInterface(item));
        }
        return QAccessible::accessibleInterface(FIds[static_cast<std::size_t>(index)]);
    }
    // An interface made for an index that has since fallen at or past the current count is not
    // reported as a child.
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t i = 0; i < FIds.size(); ++i) {
            if (QAccessible::accessibleInterface(FIds[i]) == child) {
                return static_cast<int>(i) < childCount() ? static_cast<int>(i) : -1;
            }
        }
        return -1;
    }
    // x and y are compared with the items' screen rectangles. Scanning creates interfaces for
    // every item up to the one hit.
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* c = child(i);
            if (c != nullptr && c->rect().contains(x, y)) {
                return c;
            }
        }
        return nullptr;
    }

private:
    CountFn FCount;
    // Mutable because child(), a const method, grows it lazily.
    mutable std::vector<QAccessible::Id> FIds;
};

// Answers by whole class name, so only the listed kit classes get an interface from here.
// Returning nullptr leaves the object to Qt's other factories or its built-in interfaces.
QAccessibleInterface* Factory(const QString& key, QObject* object) {
    // Only our own controls: objects of other classes are not touched (Qt
    // also asks for objects of its own libraries, the web engine's view
    // among them, some of them while they are still being made).
    if (!key.startsWith(QLatin1String("zarvelo::"))) {
        return nullptr;
    }
    // Non-widget objects are left alone; every interface made below wraps a QWidget.
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    auto* control = qobject_cast<TDDUIWidget*>(object);
    if (key == QLatin1String("zarvelo::TDDUIButton")) {
        return new ControlAccessible(control, QAccessible::PushButton);
    }
    if (key == QLatin1String("zarvelo::TDDUICheckBox")) {
        return new ControlAccessible(control, QAccessible::CheckBox);
    }
    if (key == QLatin1String("zarvelo::TDDUIMenuButton")) {
        return new ControlAccessible(control, QAccessible::ButtonMenu);
    }
    if (key == QLatin1String("zarvelo::TDDUILabel")) {
        return new ControlAccessible(control, QAccessible::StaticText);
    }
    if (key == QLatin1String("zarvelo::TDDUIEdit")) {
        return new ControlAccessible(control, QAccessible::EditableText);
    }
    if (key == QLatin1String("zarvelo::TDDUIScrollBar")) {
        return new ControlAccessible(control, QAccessible::ScrollBar);
    }
    // Menus and list views expose their items as children counted by the widget's own Count().
    if (key == QLatin1String("zarvelo::TDDUIPopupMenu")) {
        return new ItemOwnerAccessible<MenuItemAccessible>(
            widget, QAccessible::PopupMenu,
            [](const QWidget* w) { return static_cast<const TDDUIPopupMenu*>(w)->Count(); });
    }
    if (key == QLatin1String("zarvelo::TDDUIListView")) {
        return new ItemOwnerAccessible<ListViewItemAccessible>(
            widget, QAccessible::List,
            [](const QWidget* w) { return static_cast<const TDDUIListView*>(w)->Count(); });
    }
    // List boxes and images need no custom behaviour, so a plain widget interface with a fixed
    // role is enough.
    if (key == QLatin1String("zarvelo::TDDUIListBox")) {
        return new QAccessibleWidget(widget, QAccessible::List);
    }
    if (key == QLatin1String("zarvelo::TDDUIImage")) {
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    }
    return nullptr;
}

} // namespace

// Every control calls this when it is created; call_once makes only the first call install the
// factory, and the call is thread-safe.
void InstallSkinAccessibility() {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(&Factory); });
}

} // namespace zarvelo
