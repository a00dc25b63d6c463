#include "app/view/tool_options_view.h"

#include "app/app_host.h"
#include "app/tools/script_interface.h"
#include "app/tools/tool_script.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/window/event_scope.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kLeft = 13;
constexpr int kPadding = 6;

}  // namespace

ToolOptionsView::ToolOptionsView(unsigned resizingMode) : QK_View(resizingMode) {}

void ToolOptionsView::HandleMessage(QK_Message* message) {
    AppHost::Current().SendToMainLayer(*message);
}

void ToolOptionsView::ShowTool(ToolScript* tool) {
    if (fRow) {
        // A widget of the old row may be the one whose message brought us here.
        RemoveChild(fRow);
        DeleteAfterEvent(fRow);
        fRow = nullptr;
    }
    fRow = new QK_LayoutView(LAYOUT_ROW, kPadding);
    AddChild(fRow);
    if (tool) {
        fRow->AddChildWithOptions(new QK_StaticText((tool->fLabel + ":").Buffer()), ALIGN_CENTER);
        ScriptInterface context(AppHost::Current().Doc(), AppHost::Current().CurEditView());
        tool->DoLayout(&context, fRow);
    }
    fRow->DoLayout();
    fRow->SetLocation(kLeft, (Height() - fRow->Height()) / 2);
    // The widgets drew themselves where they were made, before the layout placed them, and the old row's pixels are
    // still there: the strip paints itself and the new row again.
    if (QK_View* strip = Parent())
        strip->InitBackground();
    else
        InitBackground();
    Refresh();
}
