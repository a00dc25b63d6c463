/*
 * Gives scripts the functions that make widgets, menus and cursors. Each of them ends in Make,
 * which checks the thread, creates the object and wraps the pointer for Lua. The constants are
 * Make for one fixed list of argument types, while the functions after them set a size, look up an
 * image or supply arguments that scripts do not choose. BindFactories then publishes them all
 * under their Lua names.
 */
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_angle_widget.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_divider.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_dialog.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_radio_button.h"
#include "gui/widgets/qk_scroll_bar.h"
#include "gui/widgets/qk_slider.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/widgets/qk_text_list.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_cursor.h"
#include "script/gui/gui_families.h"
#include "script/gui/interface_thread.h"

// What these make is the script's until it is added to a view, and is never collected.

namespace {

template <class Widget, class... Parameters>
LuaCreated<Widget> Make(Parameters... arguments) {
    // Throws before anything is created, so a call from the wrong thread leaves no widget behind.
    RequireInterfaceThread();
    return {new Widget(arguments...)};
}

// The argument types are spelled out because there is no call here to deduce them from. They have
// to fit a constructor of the widget in order: a wrong count does not compile, but an int and a
// bool that trade places convert silently.
constexpr auto WF_StaticText = Make<QK_StaticText, const char*>;
constexpr auto WF_DynamicText = Make<QK_DynamicText, const char*, int>;
constexpr auto WF_Divider = Make<QK_Divider, bool>;
constexpr auto WF_Button = Make<QK_Button, const char*, int>;
constexpr auto WF_CheckBox = Make<QK_CheckBox, const char*, int>;
constexpr auto WF_RadioButton = Make<QK_RadioButton, const char*, int>;
constexpr auto WF_TextControl = Make<QK_TextControl, int, const char*, int, unsigned>;
constexpr auto WF_Menu = Make<QK_Menu, const char*>;
constexpr auto WF_PopupMenu = Make<QK_PopupMenu, int, bool>;
constexpr auto WF_PopupDialog = Make<QK_PopupDialog, const char*, bool, int>;
constexpr auto WF_Slider = Make<QK_Slider, int, bool, bool, int, unsigned>;
constexpr auto WF_ScrollBar = Make<QK_ScrollBar, int, bool, int, unsigned>;

LuaCreated<QK_TextList> WF_TextList(int width, int height, int message) {
    const auto list = Make<QK_TextList>(message);
    // The constructor is given only the message, so the size is set afterwards, before the script
    // gets the list.
    list.value->SetShape(width, height);
    return list;
}

LuaCreated<QK_ColorSwatch> WF_ColorSwatch(bool allowAlpha, int message) {
    // The script gives the alpha flag first, but the constructor takes it last. The swatch starts
    // out white.
    return Make<QK_ColorSwatch>(QK_ColorOps::White, message, allowAlpha);
}

LuaCreated<QK_ColorSwatch> WF_ShortColorSwatch(bool allowAlpha, int message) {
    const auto swatch = WF_ColorSwatch(allowAlpha, message);
    // Only the height changes, to that of a base widget; the width is the one the swatch was made
    // with.
    swatch.value->SetShapeForced(swatch.value->Width(), QK_BaseWidget::BaseWidgetHeight());
    return swatch;
}

LuaCreated<QK_AngleWidget> WF_AngleWidget(int message) {
    // Only the message comes from the script; the other three arguments are the same for every
    // angle widget.
    return Make<QK_AngleWidget>(message, true, FOLLOW_LEFT_TOP, false);
}

const QK_image* ResourceImage(const char* name) {
    // The check in Make would come too late, as the image is looked up before Make is entered.
    // Without this one, `gApp` could be null in the next line.
    RequireInterfaceThread();
    return QK_App::gApp->ResourceImage(name);
}

LuaCreated<QK_Button> WF_ImageButton(const char* imageName, const char* toolTip, bool toggle, int message) {
    return Make<QK_Button>(ResourceImage(imageName), toolTip, toggle, message);
}

LuaCreated<QK_Cursor> WF_Cursor(const char* imageName, int hotX, int hotY) {
    return Make<QK_Cursor>(ResourceImage(imageName), hotX, hotY);
}

}  // namespace

void BindFactories(LuaModule& gui) {
    // Defaults fill the arguments from the end. Slider takes five and has two defaults, so a
    // script must give the first three; ScrollBar has one default for four, so it needs three as
    // well. Where a message is left out it is 0, a code that QK_SimpleDialog::HandleMessage drops
    // at once.
    gui.Function("StaticText", WF_StaticText)
        .Function("DynamicText", WF_DynamicText, {0})
        .Function("Divider", WF_Divider)
        .Function("Button", WF_Button, {0})
        .Function("CheckBox", WF_CheckBox, {0})
        .Function("RadioButton", WF_RadioButton, {0})
        .Function("TextControl", WF_TextControl, {0, int(FIELD_TEXT)})
        .Function("Menu", WF_Menu)
        .Function("PopupMenu", WF_PopupMenu, {true})
        .Function("PopupDialog", WF_PopupDialog, {false, 0})
        .Function("TextList", WF_TextList, {0})
        .Function("ColorSwatch", WF_ColorSwatch, {0})
        .Function("ShortColorSwatch", WF_ShortColorSwatch, {0})
        .Function("AngleWidget", WF_AngleWidget, {0})
        .Function("ImageButton", WF_ImageButton, {0})
        .Function("Cursor", WF_Cursor)
        .Function("Slider", WF_Slider, {0, int(FOLLOW_LEFT)})
        .Function("ScrollBar", WF_ScrollBar, {int(FOLLOW_LEFT)});
}
