/*
 * Registers the colour types with the script module, mostly as pairs of a script name and a C++
 * member. BindColors passes one module through three helpers: for plain records with their fields,
 * for class-level functions and fixed colours, and for a vector type with arithmetic.
 */
#include "base/math/qk_color_vector.h"
#include "gfx/image/qk_color_ops.h"
#include "script/binder/lua_binder.h"
#include "script/qk/qk_package.h"

namespace {

void BindRecords(LuaModule& qk) {
    LuaClass<rgb_color>(qk, "rgb_color")
        .Constructible()
        .Field("r", &rgb_color::r)
        .Field("g", &rgb_color::g)
        .Field("b", &rgb_color::b)
        .Field("a", &rgb_color::a);
    LuaClass<hsv_color>(qk, "hsv_color")
        .Constructible()
        .Field("h", &hsv_color::h)
        .Field("s", &hsv_color::s)
        .Field("v", &hsv_color::v)
        .Field("a", &hsv_color::a);
}

void BindColorOps(LuaModule& qk) {
    using Ops = QK_ColorOps;
    // A function pointer carries no default arguments, so the 255 that stands in for an omitted
    // one is listed here. Pick names one signature where the C++ function is overloaded; a name
    // passed bare, such as BlendColors, needs a Pick as soon as it gets a second overload.
    LuaClass<Ops>(qk, "ColorOps")
        .ClassFunction("RgbColor", Ops::RgbColor, {255})
        .ClassFunction("HsvColor", Ops::HsvColor, {255})
        .ClassFunction("InvertColor", Ops::InvertColor, {255})
        .ClassFunction("Rgb2Hsv", Pick<hsv_color(const rgb_color&)>(Ops::Rgb2Hsv))
        .ClassFunction("Hsv2Rgb", Pick<rgb_color(const hsv_color&)>(Ops::Hsv2Rgb))
        .ClassFunction("BlendColors", Ops::BlendColors)
        .ClassFunction("SameColor", Ops::SameColor)
        .ClassField("Black", &Ops::Black)
        .ClassField("White", &Ops::White)
        .ClassField("Red", &Ops::Red)
        .ClassField("Green", &Ops::Green)
        .ClassField("Blue", &Ops::Blue)
        .ClassField("Cyan", &Ops::Cyan)
        .ClassField("Magenta", &Ops::Magenta)
        .ClassField("Yellow", &Ops::Yellow)
        .ClassField("Clear", &Ops::Clear);
}

void BindColorVector(LuaModule& qk) {
    using Color = QK_ColorVector;
    // The Set with three numbers goes through a lambda, because a pointer to the four-float member
    // always demands four; the call inside leaves the fourth value to C++. ".mul" is registered
    // twice, once for a number and once for another colour.
    LuaClass<Color>(qk, "ColorVector")
        .Constructible()
        .Method("Set", Pick<void(const Color&)>(&Color::Set))
        .Method("Set", Pick<void(rgb_color)>(&Color::Set))
        .Method("Set", Pick<void(float, float, float, float)>(&Color::Set))
        .Method("Set", [](Color& self, float r, float g, float b) { self.Set(r, g, b); })
        .Method("Mag", &Color::Mag)
        .Method("SquaredMag", &Color::SquaredMag)
        .Method("Normalize", &Color::Normalize)
        .Method("Invert", &Color::Invert)
        .Method("IsBlack", &Color::IsBlack)
        .Method("IsWhite", &Color::IsWhite)
        .Method("IsOpaque", &Color::IsOpaque)
        .Method("IsTransparent", &Color::IsTransparent)
        .Method("AsColorStruct", &Color::AsColorStruct)
        .Method(".add", &Color::operator+)
        .Method(".sub", &Color::operator-)
        .Method(".mul", Pick<Color(float) const>(&Color::operator*))
        .Method(".mul", Pick<Color(const Color&) const>(&Color::operator*))
        .Method(".div", &Color::operator/)
        .Field("r", &Color::r)
        .Field("g", &Color::g)
        .Field("b", &Color::b)
        .Field("a", &Color::a);
}

}  // namespace

void BindColors(LuaModule& qk) {
    BindRecords(qk);
    BindColorOps(qk);
    BindColorVector(qk);
}
