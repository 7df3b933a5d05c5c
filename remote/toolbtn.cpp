/*
 * Builds tool buttons from the configuration pages and keeps them in a mutex-guarded list of
 * heap-held buttons. It also answers each button's on/off state from the settings file and its
 * availability from the server skin folder. ButtonsFrom does all the page reading, and the Add
 * methods only move its finished buttons in under the lock.
 */
#include "remote/toolbtn.h"

#include "net/urltext.h"
#include "platform/paths.h"
#include "settings/settings.h"

#include <QFileInfo>

namespace zarvelo {

namespace {

const QString kTools = QStringLiteral("Tools");

QString Entry(const QStringList& list, qsizetype index) {
    return index < list.size() ? list.at(index) : QString();
}

std::vector<std::unique_ptr<TToolBtn>> ButtonsFrom(const TSetPageReader& pages) {
    std::vector<std::unique_ptr<TToolBtn>> out;
    const QString names =
        pages.readString(kSetPageSection, QStringLiteral("Tools_List_Name"), QString());
    if (names.isEmpty()) {
        return out;
    }
    const QString comma = QStringLiteral(",");
    const QStringList nameList = SplitText(names, comma);
    const QStringList captions = SplitText(
        pages.readString(kSetPageSection, QStringLiteral("Tools_List_Caption"), QString()), comma);
    const QStringList hints = SplitText(
        pages.readString(kSetPageSection, QStringLiteral("Tools_List_Hint"), QString()), comma);
    const QStringList defaults = SplitText(
        pages.readString(kSetPageSection, QStringLiteral("Tools_List_Default"), QString()), comma);
    for (qsizetype i = 0; i < nameList.size(); ++i) {
        auto b = std::make_unique<TToolBtn>();
        b->Name = nameList.at(i);
        b->Caption = Entry(captions, i);
        b->Hint = Entry(hints, i);
        // Only the exact text "1" turns the default on; any other text, such as "true", gives off.
        b->Default = Entry(defaults, i) == QLatin1String("1");
        // The keys come from the button's name. For "Fav" they are Url_Tools_Fav,
        // Url_Tools_Fav_Link, Url_Tools_Fav_Width and Url_Tools_Fav_Height, and a missing width or
        // height stays -1.
        const QString key = QStringLiteral("Url_Tools_") + b->Name;
        b->Url_Pop = pages.readString(kSetPageSection, key, QString());
        b->Url_Link = pages.readString(kSetPageSection, key + QStringLiteral("_Link"), QString());
        b->Width = qint32(pages.readInt(kSetPageSection, key + QStringLiteral("_Width"), -1));
        b->Height = qint32(pages.readInt(kSetPageSection, key + QStringLiteral("_Height"), -1));
        out.push_back(std::move(b));
    }
    return out;
}

} // namespace

bool TToolBtn::Enabled() const {
    return ReadIniValue(ConfigFile(), kTools, Name, Default);
}

void TToolBtn::SetEnabled(bool value) const {
    WriteIniValue(ConfigFile(), kTools, Name, value);
}

bool TToolBtn::Available() const {
    const QString dir = ServerSkinDir();
    if (!QFileInfo::exists(dir + QStringLiteral("Btn_") + Name + QStringLiteral(".pg")) ||
        !QFileInfo::exists(dir + QStringLiteral("Logo_") + Name + QStringLiteral(".pg"))) {
        return false;
    }
    if (QString::fromLatin1(kBuiltInToolNames).contains(Name)) {
        return true;
    }
    return !Url_Pop.isEmpty() || !Url_Link.isEmpty();
}

TToolBtnList::~TToolBtnList() {
    Clear();
}

void TToolBtnList::Add(const TSetPageReader& pages) {
    // The pages are read before the lock is taken, so slow reads never block Count or Items. Each
    // call appends, so two calls list every button twice.
    std::vector<std::unique_ptr<TToolBtn>> buttons = ButtonsFrom(pages);
    const std::lock_guard guard(lock_);
    for (auto& b : buttons) {
        FItemList.push_back(std::move(b));
    }
}

void TToolBtnList::Add() {
    Add(TSetPageReader(GetSetPages()));
}

bool TToolBtnList::AddWhenEmpty(const TSetPageReader& pages) {
    // This first check skips the page reads. The list is checked again under the lock, because
    // another thread may fill it while the pages are read.
    if (Count() != 0) {
        return false;
    }
    std::vector<std::unique_ptr<TToolBtn>> buttons = ButtonsFrom(pages);
    const std::lock_guard guard(lock_);
    // An empty reading leaves the list empty, so a later call with pages that have names can still
    // fill it.
    if (!FItemList.empty() || buttons.empty()) {
        return false;
    }
    FItemList = std::move(buttons);
    return true;
}

TToolBtn& TToolBtnList::AddItem() {
    const std::lock_guard guard(lock_);
    FItemList.push_back(std::make_unique<TToolBtn>());
    // The reference stays valid when the vector grows, because it points at the heap button and
    // not at a vector slot. Only Clear frees it.
    return *FItemList.back();
}

void TToolBtnList::Clear() {
    const std::lock_guard guard(lock_);
    while (!FItemList.empty()) {
        FItemList.pop_back();
    }
}

const TToolBtn* TToolBtnList::Items(int index) const {
    const std::lock_guard guard(lock_);
    if (index < 0 || std::size_t(index) >= FItemList.size()) {
        return nullptr;
    }
    // The lock covers only the lookup. The pointer stays usable until Clear frees the button.
    return FItemList[std::size_t(index)].get();
}

int TToolBtnList::Count() const {
    const std::lock_guard guard(lock_);
    return int(FItemList.size());
}

TToolBtnList& ToolBtnList() {
    // Built on the first call, which C++ makes thread-safe, and destroyed at exit, where the
    // destructor clears it.
    static TToolBtnList list;
    return list;
}

} // namespace zarvelo
