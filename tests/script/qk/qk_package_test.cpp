/*
 * Checks the bindings of the basic value classes by running scripts that assert on colours,
 * vectors, boxes, matrices and strings. Objects made with new are either deleted by the script or
 * handed to Lua's collector.
 */
#include "tests/script/support/lua_fixture.h"

namespace {

using QkTable = LuaFixture;

// Channels keep their low eight bits: 256 becomes 0, while -1 and 511 become 255, which makes
// cyan. A ColorVector scales 255 to 1, so half of green is 0.5.
TEST_F(QkTable, Colours) {
    EXPECT_EQ(Run(R"(
        local Ops = QK.ColorOps
        local c = Ops:RgbColor(256, -1, 511)
        assert(c.r == 0 and c.g == 255 and c.b == 255 and c.a == 255 and Ops:SameColor(c, Ops.Cyan))
        assert(Ops.Red == Ops.Red and not pcall(function() Ops.Red.r = 1 end) and Ops.Red.r == 255)
        raises("argument #3 is 'const rgb_color'; 'rgb_color' expected", Ops.BlendColors, Ops, 0.5, Ops.Black, c)

        local v = QK.ColorVector:new()
        raises("argument #2 is 'const rgb_color'; 'number' expected", v.Set, v, Ops.Red)
        v:Set(c)
        assert((v * 0.5).g == 0.5 and (v * v).r == 0)
        raises("Attempt to perform operation on an invalid operand", function() return 2 * v end)
        v:delete())"),
              "");
}

// The matrix moves (1, 2, 3) to (2, 2, 3), and its double puts the box's far x at 4. With the near
// x set to 0, the centre is at 2. Clamp with its limits swapped still gives an answer, here 1.
TEST_F(QkTable, GeometryAndStrings) {
    EXPECT_EQ(Run(R"(
        local function made(class, ...) local object = class:new(...) tolua.takeownership(object) return object end
        local v, box, matrix = made(QK.Vector3), made(QK.BBox), made(QK.Matrix)
        v:Set(1, 2, 3)
        matrix:Translate(1, 0, 0)
        matrix:Transform(v)
        box:AccumulatePoint(v + v)
        box.fMin.x = 0
        assert(box:Center().x == 2 and v:Norm() ~= v:Norm() and tolua.type(box) == "QK_BBox")

        assert(made(QK.String, made(QK.String, 5)):Buffer() == "5" and made(QK.String, nil):Buffer() == "")
        raises("argument #2 is 'boolean'; '(null)' expected", QK.String.new, QK.String, true)
        assert(QK.Round(-2.5) == -3 and QK.Clamp(0.5, 1, 0) == 1 and QK.Slerp(0.5, 10, 20) == 15))"),
              "");
}

}  // namespace
