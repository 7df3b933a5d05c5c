#pragma once

// The hover tools of a thumbnail list box: a set of small buttons drawn over
// the loaded cell under the mouse (set as wallpaper, favourite, download,
// download and show, remove, and the background strip behind them).
//
// TWPHotTool holds the tools of one list box, in creation order: that order
// is each tool's MouseIdx, the drawing order and the reverse of the
// hit-testing order. LayOut places the tools for a cell and the kind of its
// list; DrawItems lays them out and draws them. The tools' Visible flags and
// rectangles are those of the last layout, which hit-tests use.
//
// TControlInfo is one tool: its state strip cut into slices (normal, over,
// down, disable, select, focus), its rectangle relative to the cell, its
// status and check state, and its OnClick, raised by Click with the tool as
// Sender (a checkable tool toggles Checked first).
//
// Thread contract: GUI thread only.

#include "ui/skin/skinpicture.h"

#include <QPixmap>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace zarvelo {

class TWPHotTool;
class TWPInfo;

class TControlInfo {
public:
    explicit TControlInfo(TWPHotTool* parent, int mouseIdx);
    TControlInfo(const TControlInfo&) = delete;
    TControlInfo& operator=(const TControlInfo&) = delete;

    [[nodiscard]] int MouseIdx() const { return FMouseIdx; }
    [[nodiscard]] QString Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }
    [[nodiscard]] QString Hint() const { return FHint; }
    void SetHint(const QString& hint) { FHint = hint; }
    [[nodiscard]] bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool on) { FShowHint = on; }
    [[nodiscard]] bool Visible() const { return FVisible; }
    void SetVisible(bool on) { FVisible = on; }
    [[nodiscard]] bool Enabled() const { return FEnabled; }
    void SetEnabled(bool on) { FEnabled = on; }
    [[nodiscard]] bool IsCheck() const { return FIsCheck; }
    void SetIsCheck(bool on) { FIsCheck = on; }
    [[nodiscard]] bool Stretched() const { return FStretched; }
    void SetStretched(bool on) { FStretched = on; }
    [[nodiscard]] bool Checked() const { return FChecked; }
    // bsSelect when checked, bsNormal when not.
    void SetChecked(bool on);
    [[nodiscard]] TButtonStatus BtnStatus() const { return FBtnStatus; }
    [[nodiscard]] bool IsMouseOver() const { return FIsMouseOver; }

    [[nodiscard]] int Left() const { return FLeft; }
    [[nodiscard]] int Top() const { return FTop; }
    [[nodiscard]] int Width() const { return FWidth; }
    [[nodiscard]] int Height() const { return FHeight; }
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    // Relative to the cell.
    [[nodiscard]] QRect ItemRect() const { return FItemRect; }
    // In list box coordinates: the parent cell's ClientRect offset by the
    // tool's left and top; empty without a parent cell.
    [[nodiscard]] QRect ClientRect() const;
    [[nodiscard]] TWPHotTool* Parent() const { return FParent; }

    // The strip and the number of its slices; LoadBtnPng (also run by
    // Loaded) cuts it.
    void SetImgBtn(const QPixmap& strip, int stateCount);
    [[nodiscard]] const QPixmap& ImgBtn() const { return FImgBtn; }
    [[nodiscard]] int BtnStateCount() const { return FBtnStateCount; }
    void LoadBtnPng();
    void Loaded() { LoadBtnPng(); }
    // Cuts SrcPng into TotalCount slices (at most six are kept).
    void SetState(const QPixmap& SrcPng, int TotalCount);
    // The picture of the current state; null when the strip is missing.
    [[nodiscard]] QPixmap StatePicture();

    void Draw(QPainter& ACanvas, bool AOver);
    void Click();
    std::function<void(TControlInfo* Sender)> OnClick;

private:
    void UpdateRect();

    int FWidth = 0;
    int FMouseIdx = 0;
    int FTop = 0;
    int FHeight = 0;
    int FLeft = 0;
    bool FVisible = true;
    QString FHint;
    bool FShowHint = true;
    QString FName;
    QPixmap FImgBtn;
    QRect FItemRect;
    TWPHotTool* FParent = nullptr;
    int FBtnStateCount = 1;
    TButtonStatus FBtnStatus = bsNormal;
    bool FChecked = false;
    // Normal, Over, Down, Disable, Select, Focus.
    std::vector<QPixmap> FSlices;
    bool FIsMouseOver = false;
    bool FEnabled = true;
    bool FIsCheck = false;
    bool FStretched = false;
};

// What a cell's list is, for the placement of the tools.
struct TToolListKind {
    bool Local = false;
    bool Head = false; // avatar list
    bool OEM = false;
};

class TWPHotTool {
public:
    TWPHotTool() = default;
    TWPHotTool(const TWPHotTool&) = delete;
    TWPHotTool& operator=(const TWPHotTool&) = delete;

    [[nodiscard]] int Mouseindex() const { return FMouseindex; }
    void SetMouseindex(int index) { FMouseindex = index; }
    [[nodiscard]] TWPInfo* Parent() const { return FParent; }
    void SetParent(TWPInfo* cell) { FParent = cell; }
    [[nodiscard]] bool Visible() const { return FVisible; }
    void SetVisible(bool on) { FVisible = on; }

    // A new tool with MouseIdx = Count, appended.
    TControlInfo* AddItem();
    // Frees all tools, last first.
    void Clear();
    [[nodiscard]] int Count() const { return static_cast<int>(FItemList.size()); }
    // nullptr out of range.
    [[nodiscard]] TControlInfo* Items(int i) const;
    // The tool of that name, nullptr when none.
    [[nodiscard]] TControlInfo* ItemByName(const QString& name) const;

    // Places the tools over the parent cell (Visible, rectangles, hints, the
    // favourite check). False, with nothing placed, when no tool is shown:
    // no parent, a parent without a record, the set not Visible, or an OEM
    // list.
    bool LayOut();
    // LayOut, then each visible tool drawn, "over" for the one under the
    // mouse.
    void DrawItems(QPainter& ACanvas);
    // The last visible tool (highest MouseIdx first) containing the
    // cell-relative point, nullptr when none.
    [[nodiscard]] TControlInfo* HitTest(QPoint cellPoint) const;

private:
    int FMouseindex = -1;
    std::vector<std::unique_ptr<TControlInfo>> FItemList;
    TWPInfo* FParent = nullptr;
    bool FVisible = true;
};

} // namespace zarvelo
