#pragma once

#include "base/math/rgb_color.h"
#include "gui/widgets/qk_base_widget.h"

class QK_ScrollBar;

/// The bars of a scrolling view.
enum : unsigned { SCROLL_HORIZONTAL = 0, SCROLL_VERTICAL = 1, SCROLL_BOTH = 2, SCROLL_NONE = 3 };

/// Shows a part of one larger view, which its scroll bars, the wheel and the arrow keys move. After setting a bar's
/// value, send it MSG_VERTICAL_SCROLL or MSG_HORIZONTAL_SCROLL.
class QK_ScrollingView : public QK_BaseWidget {
public:
    QK_ScrollingView(int width, int height, unsigned resizingMode, unsigned scrollBars);

    /// Takes the child over. The background is painted behind it either way.
    void AddScrollingChild(QK_View* child, bool paintBackground = true);
    /// The caller takes the child back.
    void RemoveScrollingChild();
    /// After the child has changed its size.
    void UpdateScrollbars();

    /// Null where there is none.
    QK_ScrollBar* GetHScroll() const { return fHorizontalBar; }
    QK_ScrollBar* GetVScroll() const { return fVerticalBar; }
    /// The size of the part that shows.
    QK_Rect ScrollingBounds() const { return fViewport->Bounds(); }
    QK_Point ScrollPosition() const;
    void ScrollToLocation(int x, int y);
    void ScrollToTop();
    void ScrollToBottom();

    /// The arrow keys need the focus.
    void EnableFocus(bool enable) { fAcceptsFocus = enable; }
    void EnableOutline(bool enable) { fHasOutline = enable; }

    void HandleMessage(QK_Message* message) override;
    void SetShapeEventless(int width, int height) override { SetShape(width, height); }
    void OnResize(QK_Point oldSize, QK_Point newSize) override;
    void DoLayout() override;
    bool AcceptsFocus() override { return fAcceptsFocus; }
    void OnEnable(bool enabled) override;
    void OnMouseWheel(float distance, QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;
    void InitBackground() override;
    void RedrawMe(QK_Graphics* g) override;

    rgb_color fBackgroundColor;

protected:
    /// Where the child shows, in this view's coordinates.
    QK_Rect ViewportFrame() const { return fViewport->Frame(); }
    /// Paints what shows of the child afresh.
    void RedrawViewport();
    /// Each takes null for a bar.
    void ScrollTo(QK_ScrollBar* bar, int value);
    void ScrollBy(QK_ScrollBar* bar, int distance);

private:
    QK_ScrollBar* AddBar(QK_Point place, int length, bool vertical);
    void FitBar(QK_ScrollBar* bar, int childLength, int visibleLength);
    /// Moves the child to where the bars say, and answers whether that is a new place.
    bool FollowBars();

    QK_View* fViewport = nullptr;
    WeakPtr<QK_View> fChild;
    QK_ScrollBar* fHorizontalBar = nullptr;
    QK_ScrollBar* fVerticalBar = nullptr;
    bool fAcceptsFocus = false;
    bool fHasOutline = true;
    bool fChildrenPaintLater = false;
};
