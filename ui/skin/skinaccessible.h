#pragma once

// Accessibility of the skinned controls: one QAccessibleInterface per control
// kind, so screen readers (AT-SPI on Linux) see what the skin draws.
//
// | Control          | Role                        | Name                       | Action        |
// |------------------|-----------------------------|----------------------------|---------------|
// | TDDUIButton      | push button, page tab (tab) | accessibleName, caption,   | press         |
// |                  |                             | tool tip                   |               |
// | TDDUICheckBox    | check box (checked state)   | same                       | press, toggle |
// | TDDUIMenuButton  | menu button                 | same                       | press         |
// | TDDUILabel       | label, link (link look)     | same                       | press (links) |
// | TDDUIEdit        | editable text (value: text) | accessibleName, tool tip   | press (button)|
// | TDDUIPopupMenu   | pop-up menu                 | accessibleName             |               |
// |   its items      | menu item, separator        | caption                    | press         |
// | TDDUIListView    | list                        | accessibleName             |               |
// |   its items      | list item (selected state)  | AccessibleName, caption    | press         |
// | TDDUIListBox     | list                        | accessibleName             |               |
// | TDDUIScrollBar   | scroll bar                  | accessibleName             |               |
// | TDDUIImage       | graphic                     | accessibleName, tool tip   |               |
//
// States come from the widget (focused, disabled, invisible when hidden) plus
// checked and selected for tab buttons and check boxes, and checked, selected
// (the item under the mouse) and invisible (menu closed or item scrolled
// away) for menu items.
//
// The factory answers for these exact classes only, so a control derived from
// one of them (the thumbnail list box) can install an interface of its own.
//
// Thread contract: GUI thread only.

namespace zarvelo {

// Installs the factory once per process; every control of the kit calls it
// when it is created.
void InstallSkinAccessibility();

} // namespace zarvelo
