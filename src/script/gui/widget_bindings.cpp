/*
 * Binds views, layouts and widgets to Lua as classes that name their C++ base. No constructor is
 * bound here: the classes only give methods to values that are made elsewhere, such as by the
 * functions of BindFactories. Most methods lead straight to the C++ member. A wrapper stands in
 * between where nil has to be accepted, a result dropped, one overload picked or a child checked.
 * Values in braces after a method are the defaults for the trailing arguments that a script leaves
 * out.
 */
#include "gui/widgets/qk_angle_widget.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_divider.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_radio_button.h"
#include "gui/widgets/qk_scroll_bar.h"
#include "gui/widgets/qk_slider.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"
#include "script/gui/gui_families.h"

namespace {

// Stands in front of the layout's own member to refuse a view that already has a parent or a
// layer. It takes the child by reference, so there is no null to handle. Keep locals with
// destructors out of this function, because luaL_error may leave it by a long jump that does not
// run them.
void AddChild(QK_LayoutView& self, QK_View& child, unsigned alignment, int indent, lua_State* state) {
    // It would be deleted twice.
    if (child.Parent() || child.Layer())
        luaL_error(state, "the view given to 'AddChild' is in a layout already");
    // Reached only for a view that is free, as luaL_error does not return; a refused child leaves
    // the layout as it was.
    self.AddChildWithOptions(&child, alignment, indent);
}

void BindViews(LuaModule& gui) {
    // Passed on as the padding when a script calls PushH or PushV without one.
    constexpr int kOwnPadding = -1;
    // SetCursor accepts nil in place of a cursor, and IsMouseDragging receives 0 when it is called
    // without an argument.
    LuaClass<QK_View>(gui, "QK_View")
        .Method("Width", &QK_View::Width)
        .Method("Height", &QK_View::Height)
        .Method("IsMouseDragging", &QK_View::IsMouseDragging, {0})
        .Method("Enable", &QK_View::Enable)
        .Method("IsEnabled", &QK_View::IsEnabled)
        .Method("SetCursor", kAcceptingNil<&QK_View::SetCursor>);
    // The lambda makes an ordinary call, so C++ picks the form of Redraw and fills in any default
    // arguments. A pointer to the member would carry no defaults.
    LuaClass<QK_BaseWidget, QK_View>(gui, "QK_BaseWidget").Method("Redraw", [](QK_BaseWidget& self) { self.Redraw(); });
    // Where two names stand in braces, both lead to the same function, so scripts may use either.
    // Both names of AddChild go through the check above and not straight to the member. A child
    // added without options gets ALIGN_CENTER and an indent of 0. The two pushes drop the result
    // of the C++ call, so scripts get nothing back from them.
    LuaClass<QK_LayoutView, QK_View>(gui, "QK_LayoutView")
        .Method({"AddChild", "AddChildWithOptions"}, AddChild, {int(ALIGN_CENTER), 0})
        .Method("AddPadding", &QK_LayoutView::AddPadding, {DEFAULT_PADDING})
        .Method("Indent", [](QK_LayoutView& self, int pixels) { self.Indent(pixels); }, {DEFAULT_INDENT})
        .Method("Unindent", &QK_LayoutView::Unindent, {DEFAULT_INDENT})
        .Method({"PushH", "PushH2"}, kWithoutResult<&QK_LayoutView::PushH2>, {int(ALIGN_LEFT), kOwnPadding})
        .Method({"PushV", "PushV2"}, kWithoutResult<&QK_LayoutView::PushV2>, {int(ALIGN_TOP), kOwnPadding})
        .Method("Pop", &QK_LayoutView::Pop);
}

/// A text that reads as a number reaches the first form of `SetValue`.
void BindTexts(LuaModule& gui) {
    // This class and the divider add no methods of their own; binding them gives their values a
    // type, with QK_BaseWidget as its base.
    LuaClass<QK_StaticText, QK_BaseWidget>(gui, "QK_StaticText");
    LuaClass<QK_Divider, QK_BaseWidget>(gui, "QK_Divider");
    // The address of an overloaded member is ambiguous, so Pick names the wanted form by its
    // signature. Because the number form comes first, the text "12.50" arrives as the number 12.5
    // and not as the characters written.
    LuaClass<QK_DynamicText, QK_BaseWidget>(gui, "QK_DynamicText")
        .Method("SetValue", Pick<void(float)>(&QK_DynamicText::SetValue))
        .Method("SetValue", Pick<void(const char*)>(&QK_DynamicText::SetValue));
    LuaClass<QK_TextControl, QK_BaseWidget>(gui, "QK_TextControl")
        .Method("SetValue", Pick<void(float)>(&QK_TextControl::SetValue))
        .Method("SetValue", Pick<void(const char*)>(&QK_TextControl::SetValue))
        .Method("SetWheelInc", &QK_TextControl::SetWheelInc)
        .Method("SetWheelInteger", &QK_TextControl::SetWheelInteger)
        .Method("Value", &QK_TextControl::Value)
        .Method("IntValue", &QK_TextControl::IntValue)
        .Method("FloatValue", &QK_TextControl::FloatValue)
        .Method("SetConstantMessages", &QK_TextControl::SetConstantMessages);
}

void BindButtons(LuaModule& gui) {
    // SetImage accepts nil for the image, and its last three arguments default to 0, 0 and true,
    // so a script can pass the image alone. SetLabel likewise fills in true for its last argument.
    LuaClass<QK_Button, QK_BaseWidget>(gui, "QK_Button")
        .Method("SetValue", &QK_Button::SetValue)
        .Method("Value", &QK_Button::Value)
        .Method("SetLabel", &QK_Button::SetLabel, {true})
        .Method("SetImage", kAcceptingNil<&QK_Button::SetImage>, {0, 0, true})
        .Method("SetToolTip", &QK_Button::SetToolTip)
        .Method("SetContinuousMessages", &QK_Button::SetContinuousMessages)
        .Method("SetAlternateMessage", &QK_Button::SetAlternateMessage);
    LuaClass<QK_CheckBox, QK_BaseWidget>(gui, "QK_CheckBox")
        .Method("SetValue", &QK_CheckBox::SetValue)
        .Method("Value", &QK_CheckBox::Value);
    LuaClass<QK_RadioButton, QK_BaseWidget>(gui, "QK_RadioButton")
        .Method("SetValue", &QK_RadioButton::SetValue)
        .Method("Value", &QK_RadioButton::Value);
}

// These methods are bound straight to the members, and no wrapper here checks a value, a range or
// a number of ticks. A rule that scripts must keep to would need a function in front of the
// member, as AddChild has.
void BindValueControls(LuaModule& gui) {
    LuaClass<QK_ColorSwatch, QK_BaseWidget>(gui, "QK_ColorSwatch")
        .Method("SetValue", &QK_ColorSwatch::SetValue)
        .Method("Value", &QK_ColorSwatch::Value)
        .Method("SetConstantMessages", &QK_ColorSwatch::SetConstantMessages)
        .Method("SetModalMessages", &QK_ColorSwatch::SetModalMessages);
    LuaClass<QK_AngleWidget, QK_BaseWidget>(gui, "QK_AngleWidget")
        .Method("SetValue", &QK_AngleWidget::SetValue)
        .Method("Value", &QK_AngleWidget::Value);
    LuaClass<QK_Slider, QK_BaseWidget>(gui, "QK_Slider")
        .Method("SetValue", &QK_Slider::SetValue)
        .Method("Value", &QK_Slider::Value)
        .Method("SetRange", &QK_Slider::SetRange)
        .Method("SetConstantMessages", &QK_Slider::SetConstantMessages)
        .Method("SetFatSlider", &QK_Slider::SetFatSlider)
        .Method("SetShowTicks", &QK_Slider::SetShowTicks)
        .Method("GetShowTicks", &QK_Slider::GetShowTicks)
        .Method("SetSnapToTicks", &QK_Slider::SetSnapToTicks)
        .Method("GetSnapToTicks", &QK_Slider::GetSnapToTicks)
        .Method("SetNumTicks", &QK_Slider::SetNumTicks)
        .Method("GetNumTicks", &QK_Slider::GetNumTicks);
    LuaClass<QK_ScrollBar, QK_BaseWidget>(gui, "QK_ScrollBar")
        .Method("SetValue", &QK_ScrollBar::SetValue)
        .Method("SetValueWithMessage", &QK_ScrollBar::SetValueWithMessage)
        .Method("Value", &QK_ScrollBar::Value)
        .Method("SetRange", &QK_ScrollBar::SetRange)
        .Method("GetRange", &QK_ScrollBar::GetRange)
        .Method("SetStepSize", &QK_ScrollBar::SetStepSize);
}

}  // namespace

void BindWidgets(LuaModule& gui) {
    // Comes first because it binds QK_View and QK_BaseWidget, which the classes of the other three
    // groups build on.
    BindViews(gui);
    BindTexts(gui);
    BindButtons(gui);
    BindValueControls(gui);
}
