/*
 * Registers the event objects that tools receive, and two preview widgets, with the script module.
 * Event members are bound straight to the C++ fields, except the key text, which is an optional
 * string and so needs a getter and a setter. Each preview is registered as a kind of QK_View and
 * comes with a module function that creates one.
 */
#include "app/tools/bindings/plix_families.h"
#include "app/tools/input_device_event.h"
#include "app/tools/key_event.h"
#include "app/tools/mouse_event.h"
#include "app/view/plix_view.h"
#include "app/view/qk_font_preview.h"
#include "app/view/qk_mesh_preview.h"
#include "base/message/qk_message.h"

namespace {

/// The key's text, which a script may replace; nil after a script gave it nil.
const char* KeyText(const ToolKeyEvent& self) {
    // The pointer leads into the string the event holds, so it must not be kept once the key is
    // replaced or the event is gone.
    return self.key ? self.key->Buffer() : nullptr;
}

void SetKeyText(ToolKeyEvent& self, LuaNullable<const char> text) {
    // nil empties the optional, which is not the same as an empty text: after "" KeyText still
    // gives a string, after nil it gives null.
    self.key = text ? std::optional<QK_String>(text.value) : std::nullopt;
}

template <class Preview>
LuaCreated<Preview> MakePreview(int width, int height) {
    // Works for any preview type whose constructor takes a width and a height.
    return {new Preview(width, height)};
}

}  // namespace

void BindEvents(LuaModule& vexo) {
    LuaClass<MouseEvent>(vexo, "MouseEvent")
        .Field("view", &MouseEvent::view)
        .Field("pt", &MouseEvent::pt)
        .Field("startPt", &MouseEvent::startPt)
        .Field("vec", &MouseEvent::vec)
        .Field("startVec", &MouseEvent::startVec)
        .Field("shiftKey", &MouseEvent::shiftKey)
        .Field("ctrlKey", &MouseEvent::ctrlKey)
        .Field("altKey", &MouseEvent::altKey)
        .Field("penPressure", &MouseEvent::penPressure)
        .Field("doubleClick", &MouseEvent::doubleClick);
    // LUA_TYPE_NAME in key_event.h gives this class the same script name, so change the two
    // together.
    LuaClass<ToolKeyEvent>(vexo, "KeyEvent")
        .Field("view", &ToolKeyEvent::view)
        .Property("key", KeyText, SetKeyText)
        .Field("keyCode", &ToolKeyEvent::keyCode)
        .Field("shiftKey", &ToolKeyEvent::shiftKey)
        .Field("ctrlKey", &ToolKeyEvent::ctrlKey)
        .Field("altKey", &ToolKeyEvent::altKey);
    LuaClass<InputDeviceEvent>(vexo, "InputDeviceEvent")
        .Field("view", &InputDeviceEvent::view)
        .Field("inputData", &InputDeviceEvent::inputData)
        .Field("shiftKey", &InputDeviceEvent::shiftKey)
        .Field("ctrlKey", &InputDeviceEvent::ctrlKey)
        .Field("altKey", &InputDeviceEvent::altKey);
}

void BindPreviews(LuaModule& vexo) {
    // Refresh goes through a lambda that takes only the object, so scripts get just the form
    // without arguments.
    LuaClass<QK_FontPreview, QK_View>(vexo, "QK_FontPreview")
        .Method("SetPreviewText", &QK_FontPreview::SetPreviewText)
        .Method("SetFontName", &QK_FontPreview::SetFontName)
        .Method("Refresh", [](QK_FontPreview& self) { self.Refresh(); });
    // The creating function has no QK_ prefix: a script calls FontPreview(width, height) and gets
    // an object of the class QK_FontPreview.
    vexo.Function("FontPreview", MakePreview<QK_FontPreview>);
    LuaClass<QK_MeshPreview, QK_View>(vexo, "QK_MeshPreview")
        .Method("Mesh", &QK_MeshPreview::Mesh)
        .Method("CreateShape", &QK_MeshPreview::CreateShape)
        .Method("AutoZoom", &QK_MeshPreview::AutoZoom)
        .Method("Refresh", [](QK_MeshPreview& self) { self.Refresh(); });
    vexo.Function("MeshPreview", MakePreview<QK_MeshPreview>);
}
