#pragma once

#include <memory>
#include <utility>

#include "app/commands/layer_ref.h"
#include "gui/widgets/tool_strips.h"
#include "gui/window/qk_view.h"

class QK_Menu;
class QK_ToolBar;
class QK_ToolTip;
class VexoDoc;
class VexoLayer;

/// One page's tab: its name, its transition into the next page, and buttons for its visibility, its lock and its
/// presentation mode. Presses, moves and releases go on to the bar, which drags tabs.
class PageTab : public QK_View {
public:
    static constexpr int kWidth = 156;
    static constexpr int kHeight = 28;

    PageTab(VexoLayer* page, VexoDoc* doc);
    ~PageTab() override;

    void HandleMessage(QK_Message* message) override;
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void InitBackground() override;

    /// The tab's page as the document now holds it; null when it has gone.
    VexoLayer* Page() const;
    QK_ToolBar* Buttons() const { return fButtons; }
    QK_Menu* TransitionMenu() const { return fTransitionMenu.get(); }
    /// The square at the right end that shows the transition and opens its menu.
    QK_Rect TransitionRect() const;
    /// Sets up the menu's marks for the page, as opening it does.
    void PrepareTransitionMenu();

private:
    void SetTransition(VexoLayer& page, int code);
    void TogglePresentationMode(VexoLayer& page);
    void ShowLockLook(bool locked);

    /// The bar rebuilds its tabs a moment after pages change, so until then a tab's page may be gone, and another
    /// layer may have its place in memory.
    LayerRef fPage;
    VexoDoc* fDoc;
    int fCornerRadius = 3;
    QK_ToolBar* fButtons = nullptr;
    /// The button strips, unlocked and locked, which every tab shows alike: made once for all of them.
    std::shared_ptr<const std::pair<ToolStrips, ToolStrips>> fStrips;
    std::unique_ptr<QK_Menu> fTransitionMenu;
    std::unique_ptr<QK_ToolTip> fTip;
};

/// The transition of a page: the codes of its "transition" metadata, in the order of the menu.
struct PageTransition {
    int fCode;
    const char* fIcon;
    const char* fLabel;
};
extern const PageTransition kPageTransitions[8];
/// The one for a page's "transition", a cut for anything unknown.
const PageTransition& TransitionOf(int code);
