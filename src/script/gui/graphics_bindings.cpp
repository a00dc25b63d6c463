#include "gfx/draw/qk_graphics.h"
#include "script/gui/gui_families.h"

namespace {

using GraphicsClass = LuaClass<QK_Graphics>;
constexpr int kOpaque = 255;

// Scripts give the widths last.

void DrawFatLine(QK_Graphics& self, float x1, float y1, float x2, float y2, float width) {
    self.DrawFatLine(width, x1, y1, x2, y2);
}

void DrawFatLine2(QK_Graphics& self, float x1, float y1, float x2, float y2, float startWidth, float endWidth) {
    self.DrawFatLine2(startWidth, endWidth, x1, y1, x2, y2);
}

void BindState(GraphicsClass& graphics) {
    graphics.Method("Width", &QK_Graphics::Width)
        .Method("Height", &QK_Graphics::Height)
        .Method("SetColor", Pick<void(int, int, int, int)>(&QK_Graphics::SetColor), {kOpaque})
        .Method("SetColor", Pick<void(const rgb_color&)>(&QK_Graphics::SetColor))
        .Method("SetPenWidth", &QK_Graphics::SetPenWidth)
        .Method("SetSmoothing", &QK_Graphics::SetSmoothing)
        .Method("SetBezierTolerance", &QK_Graphics::SetBezierTolerance)
        .Method("SetViewMode", &QK_Graphics::SetViewMode)
        .Method("ViewMode", &QK_Graphics::ViewMode)
        .Method("SetViewOffset", &QK_Graphics::SetViewOffset)
        .Method("ViewOffset", &QK_Graphics::ViewOffset)
        .Method("SetViewZoom", &QK_Graphics::SetViewZoom)
        .Method("ViewZoom", &QK_Graphics::ViewZoom)
        .Method("SetViewPixelScaling", &QK_Graphics::SetViewPixelScaling)
        .Method("ViewPixelScaling", &QK_Graphics::ViewPixelScaling)
        .Method("SetViewRotation", &QK_Graphics::SetViewRotation)
        .Method("ViewRotation", &QK_Graphics::ViewRotation)
        .Method("ScreenToWorld", Pick<void(const QK_Point&, QK_Vector3&) const>(&QK_Graphics::ScreenToWorld))
        .Method("ScreenToWorld", Pick<void(const QK_Point&, QK_Vector2&) const>(&QK_Graphics::ScreenToWorld))
        .Method("WorldToScreen", Pick<bool(const QK_Vector2&, QK_Vector2&) const>(&QK_Graphics::WorldToScreen))
        .Method("WorldToScreen", Pick<bool(const QK_Vector2&, QK_Point&) const>(&QK_Graphics::WorldToScreen))
        .Method("BeginDraw", &QK_Graphics::BeginDraw)
        .Method("EndDraw", &QK_Graphics::EndDraw)
        .Method("Push", &QK_Graphics::Push)
        .Method("Pop", kWithoutResult<&QK_Graphics::Pop>)
        .Method("CurrentTransform", &QK_Graphics::CurrentTransform)
        .Method("Translate", &QK_Graphics::Translate)
        .Method("Scale", &QK_Graphics::Scale)
        .Method("Rotate", &QK_Graphics::Rotate)
        .Method("ApplyMatrix", &QK_Graphics::ApplyMatrix)
        .Method("CurrentScale",
                [](const QK_Graphics& self, bool divideByZoom) { return self.CurrentScale(divideByZoom); })
        .Method("BeginPicking", &QK_Graphics::BeginPicking)
        .Method("Pick", &QK_Graphics::Pick)
        .Method("IsFullWhite", &QK_Graphics::IsFullWhite);
}

void BindDrawing(GraphicsClass& graphics) {
    graphics.Method("Clear", Pick<void(int, int, int, int)>(&QK_Graphics::Clear), {kOpaque})
        .Method("SelectionRect", &QK_Graphics::SelectionRect, {false})
        .Method("MoveTo", Pick<void(int, int)>(&QK_Graphics::MoveTo))
        .Method("LineTo", Pick<void(int, int)>(&QK_Graphics::LineTo))
        .Method("DrawLine", &QK_Graphics::DrawLine)
        .Method("DrawFatLine", DrawFatLine)
        .Method("DrawFatLine2", DrawFatLine2)
        .Method("BeginShape", &QK_Graphics::BeginShape)
        .Method("AddLine", [](QK_Graphics& self, QK_Vector2 from, QK_Vector2 to) { self.AddLine(from, to); })
        .Method("EndShape", kWithoutResult<&QK_Graphics::EndShape>)
        .Method("FrameOval", &QK_Graphics::FrameOval)
        .Method("FillOval", &QK_Graphics::FillOval)
        .Method("FrameCircle", &QK_Graphics::FrameCircle)
        .Method("FillCircle", &QK_Graphics::FillCircle)
        .Method("FrameCirclePixelRadius", &QK_Graphics::FrameCirclePixelRadius)
        .Method("FillCirclePixelRadius", &QK_Graphics::FillCirclePixelRadius)
        .Method("DrawMarker", Pick<void(float, float)>(&QK_Graphics::DrawMarker))
        .Method("DrawFatMarker", Pick<void(float, float, float)>(&QK_Graphics::DrawFatMarker))
        .Method("DrawDiamondMarker", Pick<void(float, float, float, float)>(&QK_Graphics::DrawDiamondMarker))
        .Method("DrawDiamondMarker", Pick<void(float, float, float)>(&QK_Graphics::DrawDiamondMarker))
        .Method("FloodFill", &QK_Graphics::FloodFill);
}

}  // namespace

void BindGraphics(LuaModule& gui) {
    GraphicsClass graphics(gui, "QK_Graphics");
    BindState(graphics);
    BindDrawing(graphics);
}
