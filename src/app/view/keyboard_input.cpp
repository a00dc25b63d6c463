/*
 * Offers a key press to one taker after another: playback, another view with the focus, the tool
 * shortcuts, the layer's special keys, the current tool and at last QK_Layer. The space bar is
 * decided on release: KeyDown() starts a clock, and KeyUp() toggles playback after a short press
 * or hands the space to the tool. Whatever uses the press for something else stops the clock with
 * CancelSpaceTap(), and the release then does nothing.
 */
#include "app/view/keyboard_input.h"

#include <algorithm>

#include "app/commands/keyboard_navigation.h"
#include "app/messages.h"
#include "app/timeline/timeline_wnd.h"
#include "app/view/current_tool.h"
#include "app/view/main_layer.h"
#include "app/view/playback.h"
#include "app/view/plix_view.h"
#include "base/text/ascii.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "gui/window/qk_wnd.h"

namespace {

constexpr int kSpace = ' ';
constexpr float kLongestTapSeconds = 1;
constexpr unsigned kShiftOption = MODIFIER_SHIFT | MODIFIER_OPTION;

/// At frame 0 these take the space bar to weld points, make a shape or bind points.
constexpr const char* kSpaceBarTools[] = {"QK_AddPoint", "QK_TranslatePoints", "QK_CreateShape", "QK_BindPoints"};

struct ArrowCommand {
    int fKey;
    unsigned fModifiers;
    int fCode;
};

// Modifiers must match exactly, so Command with Right is in no row and goes on to the tool.
constexpr ArrowCommand kArrowCommands[] = {
    {KEY_RIGHT, 0, Msg::NextFrame},
    {KEY_RIGHT, MODIFIER_SHIFT, Msg::ForwardOneSecond},
    {KEY_RIGHT, kShiftOption, Msg::LastFrame},
    {KEY_LEFT, 0, Msg::PreviousFrame},
    {KEY_LEFT, MODIFIER_SHIFT, Msg::BackOneSecond},
    {KEY_LEFT, kShiftOption, Msg::FirstFrame},
    {KEY_UP, MODIFIER_OPTION, Msg::MoveUp},
    {KEY_UP, kShiftOption, Msg::BringToFront},
    {KEY_DOWN, MODIFIER_OPTION, Msg::MoveDown},
    {KEY_DOWN, kShiftOption, Msg::SendToBack},
};

/// False when the arrow means nothing with these modifiers.
bool ArrowKey(MainLayer& layer, VexoDoc& doc, int key, unsigned modifiers) {
    for (const ArrowCommand& command : kArrowCommands) {
        if (command.fKey == key && command.fModifiers == modifiers) {
            layer.SendMessage(command.fCode);
            return true;
        }
    }
    // These two change the document directly instead of sending a message: plain Up and Down
    // choose a row, and Option with Left or Right shifts the layer by one.
    const bool isVertical = key == KEY_UP || key == KEY_DOWN;
    if (isVertical && modifiers == 0)
        SelectNeighboringRow(doc, key == KEY_DOWN);
    else if (!isVertical && modifiers == MODIFIER_OPTION)
        DelaySelectedLayer(doc, key == KEY_RIGHT ? 1 : -1);
    else
        return false;
    return true;
}

}  // namespace

void KeyboardInput::KeyDown(int key, unsigned modifiers, int rawKey) {
    if (fLayer.IsPlaying()) {
        // When this returns false, playback has been told to stop and the key goes on to its usual
        // meaning.
        if (KeyWhilePlaying(key))
            return;
    } else if (key == kSpace && fLayer.Doc() && !fSpaceDown) {
        // A held key repeats. The flag keeps the repeats from restarting the clock, which would
        // make a long hold look like a tap.
        fSpaceDown = true;
        fSpaceClock.Start();
    }

    if (fLayer.FocusView() && fLayer.FocusView() != fLayer.CurEditView()) {
        KeyForOtherView(key, modifiers, rawKey);
        return;
    }
    // Shift is let through. The key carries on afterwards, whether or not it picked a tool.
    if (!(modifiers & (MODIFIER_COMMAND | MODIFIER_OPTION)))
        fLayer.Tool().PickByShortcut(key);
    if (SpecialKey(key, modifiers, rawKey))
        return;
    // The tool gets the space from KeyUp(), once it is known that the press was not for playback.
    if (key != kSpace)
        fLayer.Tool().SendKey(key, modifiers);
    fLayer.QK_Layer::OnKeyDown(key, modifiers, rawKey);
}

bool KeyboardInput::KeyWhilePlaying(int key) {
    // Comes before the stop, so that actions can be inserted while the animation goes on playing.
    if (ProcessPerformanceKey(key))
        return true;
    fLayer.SendMessage(Msg::StopPlayback);
    if (key != kSpace)
        return false;
    // The space bar is down but its clock is stopped, or the release would start the playback
    // again that the press has just ended.
    fSpaceDown = true;
    CancelSpaceTap();
    return true;
}

void KeyboardInput::KeyForOtherView(int key, unsigned modifiers, int rawKey) {
    PlixView* first = fLayer.Viewport(0);
    // Return and Escape hand the focus back to the first edit view.
    if (first && (key == KEY_RETURN || key == KEY_ESCAPE))
        first->Focus(true);
    else
        fLayer.QK_Layer::OnKeyDown(key, modifiers, rawKey);
    // KeyDown() may just have started the clock for a space that belongs to the other view.
    CancelSpaceTap();
}

bool KeyboardInput::SpecialKey(int key, unsigned modifiers, int rawKey) {
    VexoDoc* doc = fLayer.Doc();
    switch (key) {
        case KEY_LEFT:
        case KEY_RIGHT:
        case KEY_UP:
        // Without a document, or with modifiers that mean nothing here, the arrow is left for the
        // tool.
        case KEY_DOWN: return doc && ArrowKey(fLayer, *doc, key, modifiers);
        case KEY_HOME:
        case KEY_ESCAPE: fLayer.SendMessage(Msg::ResetView); return true;
        case KEY_DELETE:
        case KEY_BACKSPACE:
            // Floating panels pass on the keys that they have no use for, and these must not delete a layer. The
            // points or shapes that the tool has picked go first; only without them does the layer go. A tool in the
            // middle of a drag holds what it picked, so the key waits for the release.
            if (fLayer.IsToolDragging())
                return true;
            if (fLayer.Window() && fLayer.Window()->HasFocus() && !fLayer.Tool().DeleteSelection())
                fLayer.SendMessage(Msg::Clear);
            return true;
        case KEY_TAB:
            // Shift reverses the direction. With other modifiers Tab does nothing, but it is still
            // used up.
            if (doc && (modifiers & ~MODIFIER_SHIFT) == 0)
                SelectNeighboringPanel(*doc, modifiers == 0);
            return true;
        case KEY_PAGEUP:
        case KEY_PAGEDOWN:
        case KEY_END:
            // These keys belong to the timeline, and are used up even when there is none.
            if (TimelineWnd* timeline = fLayer.Timeline())
                timeline->OnKeyDown(key, modifiers, rawKey);
            return true;
        default: return false;
    }
}

bool KeyboardInput::ProcessPerformanceKey(int key) {
    VexoDoc* doc = fLayer.Doc();
    VexoLayer* layer = doc ? doc->SelLayer() : nullptr;
    if (!layer || key == 0)
        return false;
    // Letters are compared as capitals, so 'a' finds an action whose key is 'A'. Other keys are
    // compared as they are.
    const int upperCase = IsAsciiLower(key) ? ToAsciiUpper(static_cast<char>(key)) : key;
    for (int index = 0; index < layer->CountPoses(); ++index) {
        // If several actions share a key, the first one wins.
        if (layer->PoseKey(index) == upperCase) {
            // A step of its own, or undoing an earlier edit of the layer would take the action with it.
            doc->PrepUndo(layer);
            layer->InsertPose(QK_String(layer->PoseName(index)), fLayer.Player().SoundingFrame(), true);
            doc->SetDirty();
            return true;
        }
    }
    return false;
}

bool KeyboardInput::ToolWantsSpace() const {
    // Needs a document, which KeyUp() has checked by then. Away from frame 0 a tap plays even with
    // these tools.
    return fLayer.Doc()->CurFrame() == 0 &&
           std::ranges::any_of(kSpaceBarTools, [this](const char* name) { return fLayer.Tool().IsNamed(name); });
}

void KeyboardInput::KeyUp(int key, unsigned modifiers, int rawKey) {
    if (key != kSpace) {
        fLayer.QK_Layer::OnKeyUp(key, modifiers, rawKey);
        return;
    }
    // Both values must be read before CancelSpaceTap() stops the clock.
    const bool counts = fSpaceClock.IsRunning() && fLayer.Doc();
    const bool isTap = fSpaceClock.ElapsedTime() < kLongestTapSeconds;
    CancelSpaceTap();
    fSpaceDown = false;
    // A press of 0.4 seconds toggles playback, but at frame 0 with QK_AddPoint it goes to the
    // tool. One of 1.5 seconds goes to the tool as well, and a cancelled one to nobody.
    if (counts && isTap && !fLayer.IsPlaying() && !ToolWantsSpace())
        fLayer.SendMessage(Msg::TogglePlayback);
    else if (counts)
        fLayer.Tool().SendKey(kSpace, modifiers);
}
