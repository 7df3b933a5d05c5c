#pragma once

// Skinned button: a strip of N equal states (normal, over, down, disabled,
// selected; missing ones fall back as StateSliceIndex says), stretched by a
// left/right split, with an optional picture (Graph) and a caption in the
// state fonts.
//
// Tab buttons (ButtonTab) form one group per parent widget: a click selects
// the button, clears the selection of the other tab buttons of its parent and
// raises OnSelect (only when the button was not selected yet), then OnClick.
// SetSelected changes the look without raising events; selecting a tab
// button that way also clears the other tabs of its group.
//
// A caption wider than the button is cut with an ellipsis; it is drawn on one
// line whatever it holds.
//
// Thread contract: GUI thread only.

#include "ui/skin/dduiwidget.h"

namespace zarvelo {

class TDDUIButton : public TDDUIWidget {
    Q_OBJECT
public:
    explicit TDDUIButton(QWidget* parent = nullptr);

    TNotifyEvent OnSelect;

    // The state strip and its number of states.
    void SetPicture(const QPixmap& strip);
    [[nodiscard]] const QPixmap& Picture() const { return FPicture; }
    void SetStateCount(int count);
    [[nodiscard]] int StateCount() const { return FStateCount; }
    // Loads the strip from the skin folder (SkinDir() when dir is empty).
    void LoadPicture(const QString& name, int stateCount, const QString& dir = QString());
    // Horizontal split positions inside one state (0, 0: no split).
    void SetSplit(int splitLeft, int splitRight);
    [[nodiscard]] int SplitLeft() const { return FSplit.Left; }
    [[nodiscard]] int SplitRight() const { return FSplit.Right; }

    // A picture drawn centred, left of the caption when there is one.
    void SetGraph(const QPixmap& graph);
    [[nodiscard]] const QPixmap& Graph() const { return FGraph; }
    void SetCaption(const QString& caption);
    [[nodiscard]] const QString& Caption() const { return FCaption; }
    // The width that shows the graph and the whole caption in the widest of
    // the state fonts: a button at least this wide cuts nothing.
    [[nodiscard]] int FittingWidth() const;

    // Sizes the button to one state of its strip, now and whenever the strip
    // or the state count changes.
    void SetAutoSize(bool on);
    [[nodiscard]] bool AutoSize() const { return FAutoSize; }

    void SetButtonTab(bool on) { FButtonTab = on; }
    [[nodiscard]] bool ButtonTab() const { return FButtonTab; }
    [[nodiscard]] bool Selected() const { return FSelected; }
    void SetSelected(bool selected);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QString ShownText() const override { return FCaption; }

protected:
    void Clicked() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyAutoSize();
    // The graph and its gap to the caption.
    [[nodiscard]] int GraphRoom() const;

    QPixmap FPicture;
    int FStateCount = 1;
    TSplit FSplit;
    QPixmap FGraph;
    QString FCaption;
    bool FAutoSize = false;
    bool FButtonTab = false;
};

} // namespace zarvelo
