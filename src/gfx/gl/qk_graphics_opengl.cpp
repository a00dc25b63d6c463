#include "gfx/gl/qk_graphics_opengl.h"

#include <algorithm>

#include "gfx/gl/opengl.h"
#include "gfx/gl/tessellator.h"
#include "gfx/gl/window_position.h"

namespace {

struct StencilState {
    unsigned drawMode;
    bool writesColor;
    GLenum function;
    GLenum operation;
};

/// Every other draw mode draws without the stencil.
constexpr StencilState kStencilStates[] = {
    {kDrawMasked, true, GL_EQUAL, GL_KEEP},
    {kDrawAddToMask, false, GL_ALWAYS, GL_REPLACE},
    {kDrawAddToMask | kDrawMasked, true, GL_ALWAYS, GL_REPLACE},
    {kDrawClearFromMask, false, GL_ALWAYS, GL_ZERO},
    {kDrawClearFromMask | kDrawNormal, true, GL_ALWAYS, GL_ZERO},
    {kDrawClearFromMask | kDrawMasked, true, GL_ALWAYS, GL_ZERO},
};

constexpr GLuint kMaskBit = 1;

/// OpenGL refuses a width of 0, and would go on with the previous one.
constexpr float kThinnestLine = 0.1f;

/// 32 rows of 32 bits: squares of 4 x 4 pixels.
constexpr std::array<GLubyte, 128> kCheckerStipple = [] {
    constexpr size_t kBytesPerBand = 4 * 4;
    std::array<GLubyte, 128> pattern{};
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = i / kBytesPerBand % 2 == 0 ? 0x0F : 0xF0;
    return pattern;
}();

void ClearStencil(bool set) {
    glClearStencil(set ? kMaskBit : 0);
    glClear(GL_STENCIL_BUFFER_BIT);
}

}  // namespace

QK_Graphics_OpenGL_Fixed::QK_Graphics_OpenGL_Fixed() = default;

QK_Graphics_OpenGL_Fixed::QK_Graphics_OpenGL_Fixed(const QK_image* image) : QK_Graphics(image) {}

QK_Graphics_OpenGL_Fixed::~QK_Graphics_OpenGL_Fixed() = default;

void QK_Graphics_OpenGL_Fixed::EnableOpenGLTesselation(bool on) {
    fTesselation = on && fOpenGLMode;
    if (fTesselation && !fTessellator)
        fTessellator = std::make_unique<Tessellator>();
}

void QK_Graphics_OpenGL_Fixed::EnableGPUStipple() {
    if (!fOpenGLMode)
        return;
    glEnable(GL_POLYGON_STIPPLE);
    glPolygonStipple(kCheckerStipple.data());
}

void QK_Graphics_OpenGL_Fixed::DisableGPUStipple() {
    if (fOpenGLMode)
        glDisable(GL_POLYGON_STIPPLE);
}

void QK_Graphics_OpenGL_Fixed::StippleByDrawMode() {
    if (fDrawMode & kDrawSelected)
        EnableGPUStipple();
    else
        DisableGPUStipple();
}

void QK_Graphics_OpenGL_Fixed::BeginDraw() {
    if (!fOpenGLMode)
        return QK_Graphics::BeginDraw();
    // The frame is in logical pixels, and must never take the short cuts that write into the attached image.
    fPixelScaling = 1;
    QK_Graphics::BeginDraw();
    fAxisAligned = false;

    fDeviceScale = std::max((WindowPosition({1, 0}) - WindowPosition({0, 0})).Mag(), 1.0f);
    SetLineWidth(static_cast<float>(fPenWidth));
}

void QK_Graphics_OpenGL_Fixed::SetColor(const rgb_color& color) {
    QK_Graphics::SetColor(color);
    if (fOpenGLMode)
        glColor4ub(color.r, color.g, color.b, color.a);
}

void QK_Graphics_OpenGL_Fixed::SetLineWidth(float logicalPixels) {
    glLineWidth(std::fmax(logicalPixels, kThinnestLine) * fDeviceScale);
}

void QK_Graphics_OpenGL_Fixed::SetPenWidth(int width) {
    QK_Graphics::SetPenWidth(width);
    if (fOpenGLMode)
        SetLineWidth(static_cast<float>(width));
}

void QK_Graphics_OpenGL_Fixed::SetSmoothing(bool smooth) {
    QK_Graphics::SetSmoothing(smooth);
    if (fOpenGLMode)
        (smooth ? glEnable : glDisable)(GL_LINE_SMOOTH);
}

void QK_Graphics_OpenGL_Fixed::SetDrawMode(unsigned mode) {
    QK_Graphics::SetDrawMode(mode);
    if (!fOpenGLMode)
        return;
    const auto state = std::ranges::find(kStencilStates, fDrawMode, &StencilState::drawMode);
    const bool usesStencil = state != std::end(kStencilStates);
    const bool writesColor = !usesStencil || state->writesColor;
    glColorMask(writesColor, writesColor, writesColor, writesColor);
    if (!usesStencil)
        return glDisable(GL_STENCIL_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(state->function, kMaskBit, kMaskBit);
    glStencilOp(state->operation, state->operation, state->operation);
}

void QK_Graphics_OpenGL_Fixed::PushMask(bool filled) {
    if (!fOpenGLMode)
        return QK_Graphics::PushMask(filled);
    if (fMask.Push() && fMask.Depth() == 1)
        ClearStencil(filled);
}

void QK_Graphics_OpenGL_Fixed::PopMask() {
    QK_Graphics::PopMask();
    if (fOpenGLMode && fMask.Depth() == 0)
        ClearStencil(false);
}

void QK_Graphics_OpenGL_Fixed::ClearMask() {
    if (!fOpenGLMode)
        return QK_Graphics::ClearMask();
    if (fMask.Depth() > 0)
        ClearStencil(false);
}

void QK_Graphics_OpenGL_Fixed::Clear(const rgb_color& color) {
    if (!fOpenGLMode)
        return QK_Graphics::Clear(color);
    glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
