/*
 * Routes mouse, key and file-drop input to the part that handles it. A drag that the dock area
 * accepts in OnMouseDown owns the moves and the release until OnMouseUp ends it. Outside such a
 * drag the mouse goes to QK_Layer. Keys go to the keyboard part alone, and dropped files become a
 * message.
 */
#include "app/messages.h"
#include "app/view/dock_area.h"
#include "app/view/keyboard_input.h"
#include "app/view/main_layer.h"
#include "app/view/viewports.h"
#include "base/io/qk_path.h"
#include "base/message/qk_message.h"
#include "base/text/qk_string_list.h"

void MainLayer::OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    // Comes before any return, so a press that starts a panel drag cancels the tap too.
    fKeyboard->CancelSpaceTap();
    // Another button in the middle of a view's drag is that view's too.
    if (!MouseDownView() && (fDockArea->IsDragging() || fDockArea->BeginDrag(where)))
        return;
    QK_Layer::OnMouseDown(where, button, modifiers, message);
    // Runs after the base class has handled the press, which may have moved the focus.
    fViewports->FollowFocus();
}

void MainLayer::OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) {
    if (!MouseDownView())
        fDockArea->ShowCursor(where);
    if (!fDockArea->IsDragging()) {
        QK_Layer::OnMouseMove(where, modifiers, message);
        return;
    }
    fDockArea->DragTo(where);
    RedrawAfterDrag();
}

void MainLayer::OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    // The button is not looked at: whichever is released first ends the drag.
    if (!fDockArea->IsDragging()) {
        QK_Layer::OnMouseUp(where, button, modifiers, message);
        return;
    }
    fDockArea->EndDrag();
    RedrawAfterDrag();
}

void MainLayer::RedrawAfterDrag() {
    InitBackground();
    Refresh();
    fViewports->RedrawCurrentIfOpenGL();
}

void MainLayer::OnKeyDown(int key, unsigned modifiers, int rawKey) {
    fKeyboard->KeyDown(key, modifiers, rawKey);
}

void MainLayer::OnKeyUp(int key, unsigned modifiers, int rawKey) {
    fKeyboard->KeyUp(key, modifiers, rawKey);
}

bool MainLayer::IsSpaceDown() const {
    return fKeyboard->IsSpaceDown();
}

void MainLayer::OnFileDrop(QK_StringList& paths, QK_Point, unsigned) {
    if (paths.Count() == 0)
        return;
    QK_Message message(Msg::Open);
    // With a document open, every dropped path goes into one import message. Without one, only the
    // first path is opened.
    if (fDoc) {
        message.fWhat = Msg::Import;
        QK_Message& files = *message.GetOrAddMessage("path");
        for (const QK_String& path : paths)
            files.Set(QK_Path(path).OriginalFile(), "");
    } else {
        message.Set("path", paths.begin()->Buffer());
    }
    SendMessage(&message);
}
