#pragma once

#include <memory>
#include <vector>

#include "gui/window/qk_view.h"

/// A panel with a row of tabs, which shows the page of one of them. It sends no messages.
class QK_TabView : public QK_View {
public:
    explicit QK_TabView(unsigned resizingMode = FOLLOW_LEFT_TOP) : QK_View(resizingMode) {}

    /// Takes the page over. It is a child only while its tab is active.
    void AddTab(const char* label, QK_View* page);
    int CountTabs() const { return static_cast<int>(fTabs.size()); }
    /// Null when out of range.
    const char* TabLabel(int index) const;
    int ActiveTab() const { return fActive; }
    /// Clamps the index, and clears the keyboard focus.
    void ActivateTab(int index);
    /// The first tab with this label; failing that, the one at `fallback` if there is one.
    void ActivateTabName(const char* label, int fallback);

    QK_Point PreferredSize() override;
    void DoLayout() override;
    void DoReLayout() override;
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void InitBackground() override;

private:
    struct Tab {
        QK_String label;
        std::unique_ptr<QK_View> page;
        int pitch;  ///< From its left edge to that of the next.
    };

    int TabLeft(int index) const;
    void PlacePage();
    void PaintTabs(QK_Graphics* g) const;

    std::vector<Tab> fTabs;
    int fActive = 0;
};
