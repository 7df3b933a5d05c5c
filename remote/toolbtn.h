#pragma once

// Tool buttons defined by the configuration pages ([Main] Tools_List_Name,
// Tools_List_Caption, Tools_List_Hint, Tools_List_Default, separated by ",",
// and per button "Url_Tools_<name>", "..._Link", "..._Width", "..._Height").
// Their pictures are the server skin files "Btn_<name>.pg" and
// "Logo_<name>.pg" in ServerSkinDir(); their on/off state is the key <name>
// of section [Tools] of the settings file.
//
// The process-wide list ToolBtnList() is filled once, from the first
// reading of the pages that has names, and kept for the whole run.
//
// Thread contract: Add and Clear may run on any thread; Count and Items may
// be read from any thread at the same time as an Add (the buttons are
// published whole, and a published button never changes). Clear must not
// run while another thread still uses a button it handed out. Enabled and
// Available read files and may run on any thread.

#include "remote/setpages.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

namespace zarvelo {

// The names of the buttons the suite knows itself, as one text (the
// availability test looks for a name inside it).
inline constexpr const char* kBuiltInToolNames = "Pendant,Info,Delete,Next,Fav";

class TToolBtn {
public:
    QString Name;
    QString Caption;
    QString Hint;
    QString Url_Link;
    QString Url_Pop;
    bool Default = false;
    qint32 Width = -1;
    qint32 Height = -1;

    // [Tools] <Name> of the settings file, Default when the key is missing.
    [[nodiscard]] bool Enabled() const;
    void SetEnabled(bool value) const;
    // Both skin files exist and, unless Name occurs in kBuiltInToolNames, the
    // button has an address (Url_Pop or Url_Link).
    [[nodiscard]] bool Available() const;
};

class TToolBtnList {
public:
    TToolBtnList() = default;
    ~TToolBtnList();
    TToolBtnList(const TToolBtnList&) = delete;
    TToolBtnList& operator=(const TToolBtnList&) = delete;

    // Fills the list from the pages: nothing when Tools_List_Name is empty.
    // A caption, hint or default list shorter than the names gives empty
    // captions and hints and "off" for the buttons without an entry.
    void Add(const TSetPageReader& pages);
    // Fetches the pages and fills the list from them.
    void Add();
    // Fills the list from the pages only when it is empty; true when it added.
    bool AddWhenEmpty(const TSetPageReader& pages);
    // A new empty button at the end.
    TToolBtn& AddItem();
    // Frees the buttons, last first.
    void Clear();

    // The button, or nullptr when index is outside 0 ... Count() - 1.
    [[nodiscard]] const TToolBtn* Items(int index) const;
    [[nodiscard]] const TToolBtn* GetItems(int index) const { return Items(index); }
    [[nodiscard]] int Count() const;

private:
    mutable std::mutex lock_;
    std::vector<std::unique_ptr<TToolBtn>> FItemList;
};

// The process-wide list.
[[nodiscard]] TToolBtnList& ToolBtnList();

} // namespace zarvelo
