#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/math/rgb_color.h"
#include "gui/window/qk_view.h"

class QK_Menu;

/// A strip of tabs for things that its owner keeps, and knows by their tags. Tabs that do not fit are in the menu of a
/// chevron. Indices out of range are ignored.
class QK_TabBar : public QK_View {
public:
    /// `message` is sent when the user activates a tab. With a `closeMessage` the tabs have close boxes, which send it
    /// with the tab's index under "tab".
    explicit QK_TabBar(int message, unsigned resizingMode = FOLLOW_LEFT_TOP, int closeMessage = 0);
    ~QK_TabBar() override;

    // Adding and removing do not repaint.
    /// Returns the index.
    int AddTab(const char* label, int tag);
    void RemoveTab(int index);
    void RemoveAllTabs();
    int CountTabs() const { return static_cast<int>(fTabs.size()); }
    int CountVisibleTabs() const;

    /// Clamps the index, and clears the keyboard focus.
    void ActivateTab(int index);
    int ActiveTab() const { return fActive; }
    /// The tab becomes the active one.
    void MoveTab(int from, int to);
    void SetTabLabel(int index, const char* label);

    /// 0 and -1 when there is none.
    int TagForTab(int index) const;
    int TabIndexForTag(int tag) const;
    int ActiveTabTag() const { return TagForTab(fActive); }
    void SetTagForTab(int tag, int index);
    void RemoveTabWithTag(int tag) { RemoveTab(TabIndexForTag(tag)); }
    void SetTabWithTagLabel(int tag, const char* label) { SetTabLabel(TabIndexForTag(tag), label); }
    /// With `bringToFront`, a hidden tab of a movable bar becomes the first.
    void ActivateTabWithTag(int tag, bool bringToFront);

    /// Where these are while nothing is dragged.
    QK_Rect TabRect(int index) const;
    QK_Rect CloseBoxRect(int index) const { return CloseBoxIn(TabRect(index)); }
    QK_Rect ChevronRect() const;
    void DrawCloseBox(QK_Rect tab, QK_Graphics* g) const;

    void HandleMessage(QK_Message* message) override;
    QK_Point PreferredSize() override;
    void DoLayout() override;
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseExitedWnd() override;
    void InitBackground() override;

    rgb_color fBackgroundColor;
    /// Whether the tabs can be dragged into another order.
    bool fMovable = false;
    /// Unless 0, sent after a move, with the bar under "tabbar".
    int fMovedMessage = 0;

private:
    struct Tab {
        QK_String label;
        int tag;
        int pitch;  ///< From its left edge to that of the next.
    };

    struct TabDrag {
        int tab;
        int startX;
        int distance = 0;
    };

    bool HasIndex(int index) const { return index >= 0 && index < CountTabs(); }
    int PitchFor(const char* label) const;
    int TabLeft(int index) const;
    static const QK_image* Chevron();
    static QK_Rect CloseBoxIn(const QK_Rect& tab);
    void ShowTab(int index, bool bringToFront);
    void ForgetPointer();
    void Repaint();

    // qk_tab_bar_input.cpp
    int TabAt(QK_Point where) const;
    int DropTarget() const;
    void OpenOverflowMenu(QK_Point where);
    void ChooseTab(int index);
    void PressTab(int index, QK_Point where);
    void Hover(int index, bool insideCloseBox);
    void ReleaseCloseBox(QK_Point where);

    // qk_tab_bar_drawing.cpp
    QK_Rect ShownTabRect(int index) const;
    void PaintTab(QK_Graphics* g, int index) const;

    int fMessage;
    int fCloseMessage;
    std::vector<Tab> fTabs;
    int fActive = 0;
    int fHoverTab = -1;
    bool fClosePressed = false;
    bool fInsideCloseBox = false;
    std::optional<TabDrag> fDrag;
    std::unique_ptr<QK_Menu> fOverflowMenu;
};
