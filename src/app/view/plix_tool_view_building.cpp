/*
 * Builds the strip's bars, fields and options row when the strip is made. Fixed buttons and listed
 * tools both become Button records, from which MakeBar draws the image strips and fills a tool
 * bar; Adopt then sizes the result and adds it to the view. The image strips stay in fStrips,
 * since the bars point into them. Adopt gives each part a provisional place in the corner, and
 * RepositionToolbars later spreads the bars out.
 */
#include <algorithm>

#include "app/app_host.h"
#include "app/messages.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "app/view/listed_tools.h"
#include "app/view/main_layer.h"
#include "app/view/plix_tool_view.h"
#include "app/view/tool_options_view.h"
#include "base/math/numeric.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/font/qk_font.h"
#include "gui/keys/key_names.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/widgets/qk_tool_bar.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr QK_Point kCell(26, 24);
constexpr int kTop = 2;
constexpr int kSplitWidthFieldWidth = 32;
/// The groups of the tool list that have bars of their own beside those of moving, creating and layers.
constexpr const char* kMoreToolGroups[] = {"Draw", "Style", "Bone", "Other"};

QK_LayoutView* NewRow() {
    return new QK_LayoutView(LAYOUT_ROW, 1);
}

/// A translation changes the group's label, but not the default text at the end of its key.
bool IsInGroup(const ToolScript& tool, const char* group) {
    // A key that ends in "=Draw" belongs to "Draw" even when the label shown is in another
    // language.
    return tool.fGroupLabel == group || tool.fGroupKey.RightAfterFirst('=') == group;
}

}  // namespace

PlixToolView::PlixToolView(unsigned resizingMode) : QK_View(resizingMode) {
    AddViewModeToolbar();
    fImportBar = Adopt(MakeBar({FixedButton("import", Msg::Import, "/Controls/Import/Import=Import")}, kCell));
    fMoveBar = Adopt(MakeBar(ToolButtons("Move"), kCell));
    AddPlaybackToolbar();
    AddCreateToolbar();
    AddAudioToolbar();
    fLayerBar = Adopt(MakeBar(ToolButtons("Layer"), kCell));
    for (const char* group : kMoreToolGroups)
        fMoreToolBars.push_back(Adopt(MakeBar(ToolButtons(group), kCell)));
    AddProgressToolbar();
    AddToolOptions();
    // Without a document the frame field stays empty.
    if (const VexoDoc* doc = CurDoc())
        SetFrameValue(PlixUtils::DocFrameToPanelFrame(doc, doc->CurFrame()));
    // Needs the bars and both fields to exist, as it uses most of them without a test.
    Disenable();
    // A tool that became current before this strip was made had no row to show its options in.
    if (MainLayer* main = AppHost::Current().GetMainLayer())
        fOptions->ShowTool(main->CurTool());
}

PlixToolView::Button PlixToolView::FixedButton(const char* icon, int code, const char* toolTip, unsigned kind) {
    // The tool tip is a text key with its default after the equals sign.
    return {QK_App::gApp->ResourceImage(icon), code, AppString(toolTip), kind};
}

std::vector<PlixToolView::Button> PlixToolView::ToolButtons(const char* group) {
    std::vector<Button> buttons;
    for (const auto& [code, tool] : ListedTools()) {
        // Tools past the bar's limit get no button; the list's order decides which ones fit.
        if (!IsInGroup(*tool, group) || buttons.size() == QK_ToolBar::kMaxButtons)
            continue;
        // A tool with a key shows it after its name, as in "Name (K)"; a key code of 0 means that
        // it has none.
        const QK_String shortcut = tool->fKeyCode != 0 ? " (" + ShortcutLabel(tool->fKeyCode, 0) + ")" : QK_String();
        buttons.push_back(
            {tool->fIcon, code, tool->fLabel + shortcut, tool->fIsOneClick ? TOOL_BUTTON : TOOL_EXCLUSIVE});
    }
    return buttons;
}

const ToolStrips& PlixToolView::MakeStrips(std::span<const Button> buttons, QK_Point cellSize) {
    std::vector<const QK_image*> icons;
    for (const Button& button : buttons)
        icons.push_back(button.fIcon);
    // Adding at the end of a deque leaves its other elements where they are, so bars built earlier
    // keep valid pointers. In a vector, growth would move the strips away from under them.
    fStrips.emplace_back().Build(icons, static_cast<int>(icons.size()), cellSize);
    return fStrips.back();
}

QK_ToolBar* PlixToolView::MakeBar(const std::vector<Button>& buttons, QK_Point cellSize) {
    // A group without tools still gets a bar, so the members that point to bars are not null. No
    // strip is added to fStrips in this case.
    if (buttons.empty())
        return new QK_ToolBar(nullptr, nullptr, nullptr, nullptr);
    const ToolStrips& strips = MakeStrips(buttons, cellSize);
    auto* bar = new QK_ToolBar(strips.fNormal, strips.fDown, strips.fDisabled, strips.fRollover);
    bar->SetButtonRange(static_cast<int>(buttons.size()), 1);
    int column = 0;
    for (const Button& button : buttons)
        bar->SetButtonInfo(column++, 0, button.fCode, button.fToolTip, button.fKind);
    return bar;
}

QK_ToolBar* PlixToolView::MakeBarWithTwoLooks(std::vector<Button> buttons, int changingButton, const char* onIcon,
                                              TwoLooks& looks) {
    // There must be at least one button, as the next line takes the strip that MakeBar has just
    // added.
    QK_ToolBar* bar = MakeBar(buttons, kCell);
    looks.fOff = &fStrips.back();
    // The button to change must be in the list, because the result of the search is used untested.
    // The list is this method's own copy, and the bar already has its first look.
    std::ranges::find(buttons, changingButton, &Button::fCode)->fIcon = QK_App::gApp->ResourceImage(onIcon);
    // Built from the same buttons in the same order, so switching looks changes one icon and moves
    // none.
    looks.fOn = &MakeStrips(buttons, kCell);
    return bar;
}

template <class View>
View* PlixToolView::Adopt(View* view) {
    // The view needs its size before it is placed, since the layout of the strip goes by the
    // widths.
    view->DoLayout();
    // The left position is replaced by RepositionToolbars, but the top one lasts: it is the offset
    // that the bar keeps within whatever row it gets.
    view->SetLocation(kTop, kTop);
    AddChild(view);
    return view;
}

void PlixToolView::AddViewModeToolbar() {
    const std::vector<Button> buttons = {
        FixedButton("view_mode_director", Msg::DirectorView, "/Controls/ViewMode/DirectorView=Director View",
                    TOOL_EXCLUSIVE),
        FixedButton("view_mode_camera", Msg::CameraView, "/Controls/ViewMode/CameraView=Camera View", TOOL_EXCLUSIVE),
        FixedButton("view_mode_panel", Msg::PanelView, "/Controls/ViewMode/PanelView=Panel View", TOOL_EXCLUSIVE),
    };
    // The first icon sets the cell size for all three buttons.
    fViewModeBar = Adopt(MakeBar(buttons, buttons.front().fIcon->Bounds().Size()));
    // Counts from the director view's code by the distance between the modes, so the message codes
    // and the view modes must run in the same order without gaps. The director mode adds 0 and
    // presses the first button.
    fViewModeBar->UnsetAllButtons(Msg::DirectorView + VexoGlobals::PlixViewMode - PLIX_VIEW_DIRECTOR);
}

void PlixToolView::AddPlaybackToolbar() {
    fPlaybackBar = MakeBarWithTwoLooks(
        {
            FixedButton("prev_key", Msg::PreviousStopPoint, "/Controls/Playback/PreviousStopPoint=Previous Stop Point"),
            FixedButton("rewind", Msg::FirstFrame, "/Controls/Playback/Rewind=Rewind"),
            FixedButton("step_back", Msg::PreviousFrame, "/Controls/Playback/StepBack=Step Back"),
            FixedButton("play", Msg::TogglePlayback, "/Controls/Playback/PlayStop=Play/Stop"),
            FixedButton("step_forward", Msg::NextFrame, "/Controls/Playback/StepForward=Step Forward"),
            FixedButton("forward", Msg::LastFrame, "/Controls/Playback/JumpToEnd=Jump To End"),
            FixedButton("next_key", Msg::NextStopPoint, "/Controls/Playback/NextStopPoint=Next Stop Point"),
        },
        Msg::TogglePlayback, "stop", fPlayingLooks);

    // A field is as wide as the text that it starts with.
    fFrameField = new QK_TextControl(0, "00:00:00:00", Msg::GoToTypedFrame);
    fFrameField->SetExemptFromNativeControls(true);
    fFrameField->SetValue("");

    QK_LayoutView* row = NewRow();
    row->AddChild(fPlaybackBar);
    row->AddChildWithOptions(new QK_StaticText(AppString("/Controls/Playback/Frame=Frame")), ALIGN_CENTER);
    row->AddChildWithOptions(fFrameField, ALIGN_CENTER);
    // The row is what the strip places; the bar and the field inside move with it, and their own
    // pointers serve for enabling and for the frame value.
    fPlaybackGroup = Adopt(row);
}

void PlixToolView::AddCreateToolbar() {
    const std::vector<Button> buttons = ToolButtons("Create");
    for (const Button& button : buttons)
        fCreateToolCodes.push_back(button.fCode);
    fCreateBar = MakeBar(buttons, kCell);
    // A change here comes back to HandleMessage as SplitWidthChanged, which stores the width
    // within its limits.
    fSplitWidthField = new QK_TextControl(kSplitWidthFieldWidth, "0000", Msg::SplitWidthChanged, FIELD_UINT);
    // The setting may hold a fraction but the field takes whole numbers: 12.6 shows as 13.
    fSplitWidthField->SetValue(RoundToInt(VexoGlobals::PlixSplitWidth));

    QK_LayoutView* row = NewRow();
    row->AddChild(fCreateBar);
    row->AddChildWithOptions(fSplitWidthField, ALIGN_CENTER);
    fCreateGroup = Adopt(row);
}

void PlixToolView::AddAudioToolbar() {
    // Starts with the unmuted look; Disenable puts on the one that fits the setting.
    fAudioBar = Adopt(MakeBarWithTwoLooks(
        {
            FixedButton("record_tool", Msg::ToggleAudioRecording, "/Controls/Audio/RecordAudio=Record Audio"),
            FixedButton("nomute", Msg::ToggleMute, "/Controls/Audio/MuteAudio=Mute Audio"),
        },
        Msg::ToggleMute, "mute", fMutedLooks));
}

void PlixToolView::AddProgressToolbar() {
    const Button button = FixedButton("progress", Msg::ShowProgress, "/Controls/Progress/Progress=Show Progress");
    // The cell is as large as the icon itself, not kCell. RepositionToolbars takes this bar's
    // width off the room for the others.
    fProgressBar = Adopt(MakeBar({button}, button.fIcon->Bounds().Size()));
}

void PlixToolView::AddExportToolbar() {
    // A second call changes nothing, so the strip does not get two export bars.
    if (fExportBar)
        return;
    fExportBar = Adopt(MakeBar(
        {
            FixedButton("share_button", Msg::YouTubeUpload, "/Controls/Export/Share=Share"),
            FixedButton("save_button", Msg::Save, "/Controls/Export/Save=Save"),
            FixedButton("export_button", Msg::ExportMovie, "/Controls/Export/ExportMovie=Export Movie"),
            FixedButton("html5_button", Msg::PreviewHTML5, "/Controls/Export/PreviewHTML5=Preview HTML5"),
        },
        kCell));
    // The new bar was put in the corner over the others, so the layout has to be worked out again.
    RepositionToolbars();
}

void PlixToolView::AddToolOptions() {
    fOptions = new ToolOptionsView(FOLLOW_LEFT_TOP | FOLLOW_RIGHT);
    AddChild(fOptions);
    // Right for a single row of bars; RepositionToolbars moves the options down when there are
    // more.
    fOptions->SetLocation(0, kBarsHeight);
    // The strip may have no width yet, and the options are kept at least 1 wide.
    fOptions->SetShape(std::max(Width(), 1), kOptionsHeight);
}

std::vector<QK_ToolBar*> PlixToolView::ToolBars() const {
    // The create bar itself and not its group, which also holds the split width field. The view
    // mode, audio and playback bars are left out, so showing a tool does not release their
    // buttons.
    std::vector<QK_ToolBar*> bars = {fMoveBar, fCreateBar, fLayerBar};
    bars.insert(bars.end(), fMoreToolBars.begin(), fMoreToolBars.end());
    return bars;
}
