#pragma once

#include "gui/window/qk_view.h"

class PageTab;
class QK_Button;
class VexoDoc;
class VexoLayer;

/// The strip of page tabs under the timeline's tool bars: one tab for each page, scrolled by two arrows when they do
/// not fit, and dragged to put the pages in another order.
class PageTabBar : public QK_View {
public:
    static constexpr int kTabPitch = 160;  ///< From one tab's left edge to the next one's.
    static constexpr int kScrollStep = 16;

    PageTabBar();

    void HandleMessage(QK_Message* message) override;
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void InitBackground() override;
    /// A wider bar scrolls back as far as the tabs allow, so that a bar laid out narrow at first leaves none hidden.
    void OnResize(QK_Point oldSize, QK_Point newSize) override;
    /// A rebuild that is still to come goes with the window.
    void DetachedFromWindow() override;

    /// Makes the tabs anew for the pages of `doc`.
    void UpdateTabs(VexoDoc* doc);
    int CountTabs() const;
    PageTab* Tab(int index) const;
    int ScrollOffset() const { return fScrollOffset; }
    QK_Button* LeftButton() const { return fLeftButton; }
    QK_Button* RightButton() const { return fRightButton; }

private:
    void AddTab(VexoLayer* page);
    void RemoveAllTabs();
    void ScrollTabs(int step);
    /// Keeps the offset within what the tabs need to show the last one, in whole steps.
    void ClampScrollOffset(int pages);
    /// Scrolls, in whole steps, as little as brings the tab of the current page inside the holder.
    void ScrollToCurrentPage(int pages);
    /// False when the drop would put the page back where it is: on itself, or next to it on the side it touches.
    bool DropMovesThePage() const;
    void MovePage();
    /// The tab's rectangle in the bar's coordinates.
    QK_Rect TabRect(int index) const;
    void Rebuild();

    QK_View* fTabHolder = nullptr;
    QK_Button* fLeftButton = nullptr;
    QK_Button* fRightButton = nullptr;
    VexoDoc* fDoc = nullptr;
    int fScrollOffset = 0;  ///< How far the tabs are scrolled left, a multiple of kScrollStep.
    /// The index of the page that was current at the last rebuild; another one is scrolled into view.
    int fShownCurrentPage = -1;
    int fDragTab = -1;
    int fDropTab = -1;
    bool fDropBefore = false;
    unsigned fRebuildTimer = 0;
};
