/*
 * Lays out and paints the strip of tool bars, passes its presses on and shows the resulting state.
 * Presses arrive in HandleMessage, which sends nearly all of them elsewhere; the outcome comes
 * back through HandleMessageIsolated, which changes the buttons and does not send the message on.
 * Disenable works out the enabled buttons from the document, the playback state and the loaded
 * tools. Layout and painting share the row height kBarsHeight, from which a bar's row is worked
 * out.
 */
#include "app/view/plix_tool_view.h"

#include <algorithm>
#include <utility>

#include "app/app_host.h"
#include "app/messages.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "app/view/listed_tools.h"
#include "app/view/main_layer.h"
#include "app/view/playback.h"
#include "app/view/tool_options_view.h"
#include "base/math/numeric.h"
#include "engine/document/vexo_doc.h"
#include "engine/vexo_globals.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/widgets/qk_tool_bar.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_wnd.h"

namespace {

constexpr int kGap = 26;
constexpr float kNarrowestSplit = 1;
constexpr float kWidestSplit = 256;

// Swaps the images alone; the strips must live as long as the bar shows them.
void UseStrips(QK_ToolBar& bar, const ToolStrips& strips) {
    bar.ReplaceButtonImage(strips.fNormal);
    bar.ReplaceDownImage(strips.fDown);
    bar.ReplaceDisabledImage(strips.fDisabled);
    bar.ReplaceRolloverImage(strips.fRollover);
}

/// The stop point buttons go by the selected object; with Shift, by the camera; and with Command, by both.
int StopPointCode(bool forward, unsigned modifiers) {
    // The whole modifier value is compared, so Shift held with another key falls to the default,
    // the selected object.
    switch (modifiers) {
        case MODIFIER_COMMAND: return forward ? Msg::NextStopPoint : Msg::PreviousStopPoint;
        case MODIFIER_SHIFT: return forward ? Msg::NextCameraStopPoint : Msg::PreviousCameraStopPoint;
        default: return forward ? Msg::NextObjectStopPoint : Msg::PreviousObjectStopPoint;
    }
}

}  // namespace

VexoDoc* PlixToolView::CurDoc() {
    return AppHost::Current().Doc();
}

PlixView* PlixToolView::CurEditView() {
    return AppHost::Current().CurEditView();
}

// Layout and drawing

void PlixToolView::RepositionToolbars() {
    const std::pair<QK_View*, int> barsAfterGaps[] = {
        {fViewModeBar, kGap / 2}, {fCreateGroup, kGap}, {fMoveBar, kGap}, {fAudioBar, kGap},
        {fLayerBar, kGap},        {fImportBar, 0},      {fExportBar, 0},  {fPlaybackGroup, 2 * kGap},
    };
    // The right edge for the bars: in a strip 1000 wide with a progress bar of 40, that is 1000 -
    // 26 - 40 = 934.
    const int end = Bounds().right - kGap - fProgressBar->Width();
    int left = 0;
    int row = 0;
    // A bar that would run into the progress bar starts a row of its own, so that a narrow strip hides no button.
    const auto place = [&](QK_View* bar, int gap) {
        // The test of left keeps a bar that is wider than the strip in the row it is on; otherwise
        // an empty row would be left above it.
        if (left > 0 && left + gap + bar->Width() > end) {
            ++row;
            left = 0;
            gap = kGap / 2;
        }
        // The remainder drops the row that the bar was in and keeps its offset within a row: from
        // y = 32, row 0 gives 2 and row 1 gives 32 again. Repeated layouts therefore do not push
        // bars down.
        bar->SetLocation(left + gap, row * kBarsHeight + bar->Location().y % kBarsHeight);
        left += gap + bar->Width();
    };
    for (const auto& [bar, gap] : barsAfterGaps) {
        if (!bar)
            continue;
        place(bar, gap);
        // The other tools' bars follow the layer bar, a little apart from each other.
        if (bar == fLayerBar) {
            for (QK_ToolBar* more : fMoreToolBars) {
                // A bar of width 1 or less has nothing to show, and placing it would just add a
                // gap.
                if (more->Width() > 1)
                    place(more, kGap / 2);
            }
        }
    }
    // The progress bar stays at the right edge and keeps its height, whatever row the others have
    // reached.
    fProgressBar->SetLocation(Bounds().right - kGap - fProgressBar->Width(), fProgressBar->Location().y);
    if (fOptions) {
        fOptions->SetLocation(0, (row + 1) * kBarsHeight);
        fOptions->SetShape(std::max(Width(), 1), kOptionsHeight);
    }
    if (std::exchange(fRows, row + 1) != fRows && fOnRowsChanged)
        fOnRowsChanged();
}

int PlixToolView::NarrowestWidth() const {
    int widest = 0;
    for (const QK_View* bar : std::initializer_list<const QK_View*>{fViewModeBar, fCreateGroup, fMoveBar, fAudioBar,
                                                                    fLayerBar, fImportBar, fExportBar, fPlaybackGroup})
        widest = bar ? std::max(widest, bar->Width()) : widest;
    for (const QK_View* bar : fMoreToolBars)
        widest = std::max(widest, bar->Width());
    // Allows for the largest gap before a bar, 2 * kGap, and for the same right margin as in
    // RepositionToolbars. A widest bar of 200 and a progress bar of 40 give 200 + 52 + 26 + 40 =
    // 318.
    return widest + 2 * kGap + kGap + fProgressBar->Width();
}

void PlixToolView::InitBackground() {
    if (QK_Graphics* g = ViewGraphics()) {
        const QK_Rect bounds = Bounds();
        g->Clear(QK_ColorOps::WindowBackground);
        // The constructor makes these four, so they need no test for null, unlike the export bar.
        for (const QK_View* bar : std::initializer_list<QK_View*>{fViewModeBar, fCreateGroup, fMoveBar, fAudioBar}) {
            const int x = bar->Frame().right + kGap / 2;
            // Integer division finds the top of the bar's row: a bar at 32 has its row at 32 / 30
            // * 30 = 30. The separator thus spans the row and not just the bar.
            const int top = bar->Frame().top / kBarsHeight * kBarsHeight;
            PaintVLine(g, top, std::min(top + kBarsHeight, bounds.bottom), x, QK_ColorOps::WidgetOutline);
            PaintVLine(g, top, std::min(top + kBarsHeight, bounds.bottom), x + 1, QK_ColorOps::WidgetShadow);
        }
        PaintHLine(g, bounds.left, bounds.right, bounds.top + fRows * kBarsHeight - 1, QK_ColorOps::WidgetShadow);
        PaintHLine(g, bounds.left, bounds.right, bounds.bottom, QK_ColorOps::WidgetOutline);
        PaintHLine(g, bounds.left, bounds.right, bounds.bottom - 1, QK_ColorOps::WidgetShadow);
    }
    QK_View::InitBackground();
}

// Messages

void PlixToolView::HandleMessage(QK_Message* message) {
    const int code = message->fWhat;
    // The split width is a setting and is taken here. Stop point presses are first turned into the
    // code that the held keys ask for; without a window they count as pressed with no key. The
    // rest goes to the main layer unchanged.
    if (code == Msg::SplitWidthChanged)
        TakeSplitWidth();
    else if (code == Msg::PreviousStopPoint || code == Msg::NextStopPoint)
        AppHost::Current().SendToPane(StopPointCode(code == Msg::NextStopPoint, Window() ? Window()->Modifiers() : 0));
    else
        AppHost::Current().SendToMainLayer(*message);
}

void PlixToolView::TakeSplitWidth() {
    const float typed = fSplitWidthField->FloatValue();
    // Typing 300 stores 256, and typing 0 stores 1.
    VexoGlobals::PlixSplitWidth = std::clamp(typed, kNarrowestSplit, kWidestSplit);
    // The field is rewritten just when the value was out of range, so valid typing is left alone.
    if (VexoGlobals::PlixSplitWidth != typed)
        fSplitWidthField->SetValue(RoundToInt(VexoGlobals::PlixSplitWidth));
}

void PlixToolView::HandleMessageIsolated(QK_Message* message) {
    const int code = message->fWhat;
    switch (code) {
        // Shows the stopped look without asking whether anything plays, and leaves the enabling of
        // the buttons as it was. TogglePlayback instead reads the playing state and sets both.
        case Msg::StopPlayback: UseStrips(*fPlaybackBar, *fPlayingLooks.fOff); break;
        case Msg::TogglePlayback: EnablePlayback(AppHost::Current().IsPlaying()); break;
        case Msg::DirectorView:
        case Msg::CameraView:
        case Msg::PanelView: fViewModeBar->UnsetAllButtons(code); break;
        // A message that names no direction cycles forward.
        case Msg::CycleToolBar: CyclePanelTools(message->GetOr("Forward", true)); break;
        default:
            // A one-click tool acts and does not become current, so its code must not release the
            // current tool's button.
            if (const ToolScript* tool = ToolForCode(code); tool && !tool->fIsOneClick && CurDoc())
                ShowTool(code);
    }
}

int PlixToolView::FrameValue() {
    // Time codes depend on the document's frame rate, so without a document the field holds a
    // plain number.
    if (!VexoGlobals::UseSMPTE || !CurDoc())
        return fFrameField->IntValue();
    // Stays 0 if the conversion sets no frame.
    int frame = 0;
    CurDoc()->SMPTEToFrame(fFrameField->Value(), frame);
    return frame;
}

void PlixToolView::SetFrameValue(int frame) {
    // The same test as in FrameValue, so that a value is read back in the form in which it was
    // written.
    if (!VexoGlobals::UseSMPTE || !CurDoc()) {
        fFrameField->SetValue(frame);
        return;
    }
    QK_String timeCode;
    CurDoc()->FrameToSMPTE(frame, timeCode);
    fFrameField->SetValue(timeCode.Buffer());
}

// Enabling

void PlixToolView::Disenable() {
    const bool hasDoc = CurDoc() != nullptr;
    for (QK_ToolBar* bar : {fViewModeBar, fImportBar, fAudioBar, fExportBar, fProgressBar}) {
        // The export bar is null until AddExportToolbar has been called.
        if (bar)
            hasDoc ? bar->EnableAllButtons() : bar->DisableAllButtons();
    }
    fFrameField->Enable(hasDoc);
    fSplitWidthField->Enable(hasDoc);
    UseStrips(*fAudioBar, *(VexoGlobals::MuteSoundtrack ? fMutedLooks.fOn : fMutedLooks.fOff));
    if (hasDoc) {
        // With a document, the playback and tool buttons are decided one by one; without one, the
        // lines below disable them all.
        EnablePlayback(AppHost::Current().IsPlaying());
        EnableTools();
        return;
    }
    for (QK_ToolBar* bar : ToolBars())
        bar->DisableAllButtons();
    fPlaybackBar->DisableAllButtons();
}

void PlixToolView::EnablePlayback(bool playing) {
    const MainLayer* layer = AppHost::Current().GetMainLayer();
    // Without a document the frame counts as 0, which turns off the buttons that lead backwards.
    const int frame = CurDoc() ? CurDoc()->CurFrame() : 0;
    const bool isBeforeEnd = layer && frame < layer->Player().EndFrame();
    fPlaybackBar->EnableButton(Msg::PreviousStopPoint, !playing && frame > 0);
    // The jumps to either end stay enabled during playback, even at frame 0, while the single
    // steps are off. When stopped at frame 0 with the end at 100, the first frame button is off
    // and the last frame button is on.
    fPlaybackBar->EnableButton(Msg::FirstFrame, playing || frame > 0);
    fPlaybackBar->EnableButton(Msg::PreviousFrame, !playing && frame > 0);
    fPlaybackBar->EnableButton(Msg::TogglePlayback, true);
    fPlaybackBar->EnableButton(Msg::NextFrame, !playing);
    fPlaybackBar->EnableButton(Msg::LastFrame, playing || isBeforeEnd);
    fPlaybackBar->EnableButton(Msg::NextStopPoint, !playing);
    UseStrips(*fPlaybackBar, *(playing ? fPlayingLooks.fOn : fPlayingLooks.fOff));
}

void PlixToolView::EnableTools() {
    const MainLayer* layer = AppHost::Current().GetMainLayer();
    const std::vector<QK_ToolBar*> bars = ToolBars();
    ScriptInterface context(CurDoc(), nullptr);
    for (const auto& [code, tool] : ListedTools()) {
        const bool enabled = tool->IsEnabled(&context);
        // The list does not tell which bar holds a tool, so each bar is given each code.
        for (QK_ToolBar* bar : bars)
            bar->EnableButton(code, enabled);
        if (enabled && layer && tool == layer->CurTool())
            ShowTool(code);
    }
    // Only a tool with a button stays current.
    if (std::ranges::none_of(bars, &QK_ToolBar::IsActiveEnabled))
        fMoveBar->ActivateFirstButton();
}

// Tools

void PlixToolView::ShowTool(int code) {
    // The code names the one button that stays pressed. It goes to all the tool bars, because the
    // tool pressed before may be in another one.
    for (QK_ToolBar* bar : ToolBars())
        bar->UnsetAllButtons(code);
}

void PlixToolView::ShowCurrentTool(const ToolScript* tool) {
    for (const auto& [code, listed] : ListedTools()) {
        if (listed == tool && !tool->fIsOneClick)
            ShowTool(code);
    }
}

void PlixToolView::CyclePanelTools(bool forward) {
    // A copy, since the filter below removes what cannot be chosen now, and the full list is
    // needed next time.
    std::vector<int> codes = fCreateToolCodes;
    std::erase_if(codes, [this](int code) {
        const ToolScript* tool = ToolForCode(code);
        return !tool || tool->fIsOneClick || !fCreateBar->IsButtonEnabled(code);
    });
    if (codes.empty())
        return;
    const auto active = std::ranges::find_if(codes, [this](int code) { return fCreateBar->IsButtonActive(code); });
    // Going back is done by adding size - 1, as the unsigned index must not fall below 0. With 4
    // tools, back from index 0 gives (0 + 3) % 4 = 3.
    const size_t step = forward ? 1 : codes.size() - 1;
    // If none of these tools is active, either direction begins with the first.
    const int code = active == codes.end() ? codes.front() : codes[(active - codes.begin() + step) % codes.size()];
    ShowTool(code);
    if (MainLayer* layer = AppHost::Current().GetMainLayer())
        layer->ActivateTool(ToolForCode(code));
}
