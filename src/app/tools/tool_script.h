#pragma once

#include <memory>

#include "app/tools/script.h"
#include "base/math/rgb_color.h"
#include "gfx/image/qk_base_image.h"

class InputDeviceEvent;
class MouseEvent;
class PlixView;
class QK_Cursor;
class QK_LayoutView;
class ToolKeyEvent;

/// A tool of the tool list, or a spacer between tools. A tool without OnMouseDown is one-click: picking it runs it.
class ToolScript : public Script {
public:
    explicit ToolScript(ScriptManager* manager);
    ~ToolScript() override;

    long Load(const char* tableName) override;

    long Run(ScriptInterface* scriptInterface);
    void ChangeTool(ScriptInterface* scriptInterface);
    long OnMouseDown(ScriptInterface* scriptInterface, MouseEvent* event);
    long OnMouseMoved(ScriptInterface* scriptInterface, MouseEvent* event);
    long OnMouseUp(ScriptInterface* scriptInterface, MouseEvent* event);
    long OnKeyDown(ScriptInterface* scriptInterface, ToolKeyEvent* event);
    /// Whether the tool took the touch frame.
    bool OnInputDeviceEvent(ScriptInterface* scriptInterface, InputDeviceEvent* event);
    long DrawMe(ScriptInterface* scriptInterface, PlixView* view);
    /// The Delete key: the tool deletes the points or shapes that it has picked. False when it has none picked, or
    /// knows no such thing, and the key deletes the layer.
    bool DeleteSelection(ScriptInterface* scriptInterface);
    long HandleMessage(ScriptInterface* scriptInterface, PlixView* view, int code);
    /// The tool adds its option widgets to the row, which the tool options bar shows while the tool is current.
    /// Their messages come back through HandleMessage.
    void DoLayout(ScriptInterface* scriptInterface, QK_LayoutView* row);
    /// The option widgets show the values again, after the selection, a reset or an undo changed them.
    void UpdateWidgets(ScriptInterface* scriptInterface);

    bool fIsSpacer = false;  ///< Made from the tool list, with no file and no table.
    bool fIsOneClick = false;
    QK_String fLabel;
    bool fNonDragMouseMove = false;  ///< It wants moves while no button is down.
    QK_String fGroupLabel;
    int fKeyCode = 0;  ///< From the shortcuts; 0 for none.
    int fModifiers = 0;
    rgb_color fColor;
    QK_BaseImage fIcon;
    QK_BaseImage fCursorImage;
    QK_BaseImage fLargeIcon;
    std::unique_ptr<QK_Cursor> fCursor;  ///< Null without a cursor image of at least 16 by 16.
    QK_String fGroupKey;  ///< The tool list's text for the group: a key with its default text, or a name.
};
