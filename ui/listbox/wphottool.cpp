/*
 * Implements the hover tools. TControlInfo keeps one tool's geometry, state strip and status, and
 * TWPHotTool owns a list box's tools in creation order. Drawing goes through DrawItems, then
 * LayOut, which places every tool for the parent cell and its list, then each visible tool's Draw,
 * which picks a slice through StatePicture. HitTest relies on the visibility and rectangles left
 * by the last LayOut.
 */
#include "ui/listbox/wphottool.h"

#include "ui/listbox/wpprevlistbox.h"
#include "ui/listbox/wpprevpage.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>

namespace zarvelo {

namespace {
// The number of states a strip is cut into: normal, over, down, disable, select and focus.
constexpr int kMaxSlices = 6;
}

TControlInfo::TControlInfo(TWPHotTool* parent, int mouseIdx)
    : FMouseIdx(mouseIdx), FParent(parent) {}

void TControlInfo::SetChecked(bool on) {
    FChecked = on;
    // Checking forces the select status and unchecking resets it to normal; StatePicture keeps
    // bsSelect through hover.
    FBtnStatus = on ? bsSelect : bsNormal;
}

void TControlInfo::SetLeft(int v) {
    FLeft = v;
    // Each geometry setter rebuilds FItemRect, so ItemRect matches the last Left, Top, Width and
    // Height.
    UpdateRect();
}
void TControlInfo::SetTop(int v) {
    FTop = v;
    UpdateRect();
}
void TControlInfo::SetWidth(int v) {
    FWidth = v;
    UpdateRect();
}
void TControlInfo::SetHeight(int v) {
    FHeight = v;
    UpdateRect();
}

void TControlInfo::UpdateRect() {
    FItemRect = QRect(FLeft, FTop, FWidth, FHeight);
}

QRect TControlInfo::ClientRect() const {
    // FParent is the tool set and its Parent is the cell; if either is missing, the result is an
    // empty rectangle.
    const TWPInfo* cell = FParent != nullptr ? FParent->Parent() : nullptr;
    if (cell == nullptr) {
        return {};
    }
    return FItemRect.translated(cell->ClientRect().topLeft());
}

void TControlInfo::SetImgBtn(const QPixmap& strip, int stateCount) {
    FImgBtn = strip;
    FBtnStateCount = stateCount;
}

void TControlInfo::LoadBtnPng() {
    FSlices.clear();
    // The strip is cut only when one is set with a non-zero slice count; otherwise the tool has no
    // slices and draws nothing.
    if (!FImgBtn.isNull() && FBtnStateCount != 0) {
        SetState(FImgBtn, FBtnStateCount);
    }
    if (!FSlices.empty()) {
        // The tool's height follows the first slice; its width is left as it was set.
        SetHeight(FSlices.front().height());
    }
}

void TControlInfo::SetState(const QPixmap& SrcPng, int TotalCount) {
    FSlices = SliceStrip(SrcPng, TotalCount);
    if (FSlices.size() > static_cast<size_t>(kMaxSlices)) {
        FSlices.resize(kMaxSlices);
    }
}

QPixmap TControlInfo::StatePicture() {
    // The status is recomputed on each call. A disabled tool shows bsDisable and a select status
    // survives hover. Anything else becomes over or normal from the hover flag that Draw sets.
    if (!FEnabled) {
        FBtnStatus = bsDisable;
    } else if (FBtnStatus != bsSelect) {
        FBtnStatus = FIsMouseOver ? bsOver : bsNormal;
    }
    if (FSlices.empty()) {
        return {};
    }
    const int index = StateSliceIndex(FBtnStatus, static_cast<int>(FSlices.size()));
    // A negative slice index falls back to the first slice.
    return FSlices[static_cast<size_t>(std::max(0, index))];
}

void TControlInfo::Draw(QPainter& ACanvas, bool AOver) {
    FIsMouseOver = AOver;
    const QPixmap picture = StatePicture();
    if (picture.isNull()) {
        return; // a missing strip draws nothing
    }
    const QRect target = ClientRect();
    // A stretched tool is scaled to its rectangle; otherwise the picture is drawn at its own size
    // from the rectangle's top-left.
    if (FStretched) {
        ACanvas.drawPixmap(target, picture);
    } else {
        ACanvas.drawPixmap(target.topLeft(), picture);
    }
}

void TControlInfo::Click() {
    if (FIsCheck) {
        // The toggle happens before OnClick, so the handler sees the new Checked.
        SetChecked(!FChecked);
    }
    if (OnClick) {
        OnClick(this);
    }
}

TControlInfo* TWPHotTool::AddItem() {
    // MouseIdx is the index the tool gets in FItemList.
    FItemList.push_back(std::make_unique<TControlInfo>(this, Count()));
    return FItemList.back().get();
}

void TWPHotTool::Clear() {
    while (!FItemList.empty()) {
        // Popping from the back destroys the tools in reverse creation order.
        FItemList.pop_back();
    }
}

TControlInfo* TWPHotTool::Items(int i) const {
    return i >= 0 && i < Count() ? FItemList[static_cast<size_t>(i)].get() : nullptr;
}

TControlInfo* TWPHotTool::ItemByName(const QString& name) const {
    for (const auto& tool : FItemList) {
        if (tool->Name() == name) {
            return tool.get();
        }
    }
    return nullptr;
}

bool TWPHotTool::LayOut() {
    const TWPInfo* cell = FParent;
    const TWP_UnitPtr unit = cell != nullptr ? cell->WPU() : nullptr;
    // This returns before touching any tool, so Visible flags and rectangles stay as the previous
    // layout left them.
    if (unit == nullptr || !FVisible) {
        return false;
    }
    const TWP_PrevListBox* box = cell->Parent()->ParentBox();
    const TWP_List* list = box != nullptr ? box->WPList().get() : nullptr;
    if (list == nullptr || list->IsOEM()) {
        return false;
    }
    const bool local = list->IsLocal();
    const bool head = list->IsHead();
    const int W = cell->Width();
    const int H = cell->Height();
    // Each tool is shown first and hidden below where its list kind has no use for it, so each
    // tool's visibility comes from this layout alone.
    for (const auto& owned : FItemList) {
        TControlInfo& t = *owned;
        t.SetVisible(true);
        const int w = t.Width();
        const int h = t.Height();
        const QString name = t.Name();
        // Remove sits in the cell's top-right corner in both list kinds and is shown only for
        // local lists.
        if (name == QLatin1String("Remove")) {
            t.SetVisible(local);
            t.SetLeft(W - w);
            t.SetTop(0);
        } else if (!head) {
            if (name == QLatin1String("HotBkg")) {
                t.SetLeft(0);
                // HotBkg spans the cell width along its bottom edge, at the tool's own height from
                // its strip.
                t.SetTop(H - h);
                t.SetWidth(W);
            } else if (name == QLatin1String("SetWP")) {
                t.SetLeft(3);
                // Set-as-wallpaper sits 3 in from the left and 5 up from the bottom, while Fav
                // sits 3 in from the bottom-right corner. Any other name is hidden in these lists.
                t.SetTop(H - h - 5);
                t.SetWidth(W);
            } else if (name == QLatin1String("Fav")) {
                t.SetLeft(W - w - 3);
                t.SetTop(H - h - 3);
                // The check state and the hint follow the record's favourite flag on every layout.
                t.SetChecked(unit->IsFav());
                t.SetHint(t.Checked() ? QCoreApplication::translate("TWPPrevListBox", "取消收藏")
                                      : QCoreApplication::translate("TWPPrevListBox", "收藏壁纸"));
            } else {
                t.SetVisible(false);
            }
        } else {
            if (name == QLatin1String("HotBkg")) {
                t.SetLeft(0);
                t.SetTop(H - h);
                t.SetWidth(W);
            } else if (name == QLatin1String("Down")) {
                // Down takes the bottom-right slot only in non-local lists.
                t.SetVisible(!local);
                t.SetLeft(W - w - 3);
                t.SetTop(H - h - 3);
            } else if (name == QLatin1String("DownOpen")) {
                // DownOpen moves one slot right when Down is hidden. Example: with w = 24 and W =
                // 158, it stands at 158 - 27 = 131 in a local list, and otherwise at 158 - 54 =
                // 104, beside Down at 131.
                if (local) {
                    t.SetLeft(W - (w + 3));
                    t.SetHint(QCoreApplication::translate("TWPPrevListBox", "定位"));
                } else {
                    t.SetLeft(W - 2 * (w + 3));
                    t.SetHint(QCoreApplication::translate("TWPPrevListBox", "下载并定位"));
                }
                t.SetTop(H - h - 3);
            } else {
                t.SetVisible(false);
            }
        }
    }
    return true;
}

void TWPHotTool::DrawItems(QPainter& ACanvas) {
    if (!LayOut()) {
        return;
    }
    for (const auto& tool : FItemList) {
        if (tool->Visible()) {
            // Only the tool whose MouseIdx equals Mouseindex draws as over; the initial -1 matches
            // none.
            tool->Draw(ACanvas, tool->MouseIdx() == FMouseindex);
        }
    }
}

TControlInfo* TWPHotTool::HitTest(QPoint cellPoint) const {
    // The search starts from the last tool, the one drawn on top, so where tools overlap the
    // topmost one wins.
    for (auto it = FItemList.rbegin(); it != FItemList.rend(); ++it) {
        if ((*it)->Visible() && (*it)->ItemRect().contains(cellPoint)) {
            return it->get();
        }
    }
    return nullptr;
}

} // namespace zarvelo
