#include "gfx/gl/qk_graphics_opengl.h"

#include <algorithm>

#include "gfx/gl/opengl.h"
#include "gfx/gl/tessellator.h"
#include "gfx/gl/window_position.h"

namespace {

/// Which mask levels a pixel must pass to be drawn.
enum class StencilTest { kNone, kEveryLevel, kOuterLevels };

struct StencilState {
    unsigned drawMode;
    bool writesColor;
    StencilTest test;
    GLenum operation;  ///< on the current level's bit, where the test passes
};

/// Every other draw mode draws without the stencil. Each mask level owns one bit of it, as in the software mask.
constexpr StencilState kStencilStates[] = {
    {kDrawMasked, true, StencilTest::kEveryLevel, GL_KEEP},
    {kDrawOuterMasked, true, StencilTest::kOuterLevels, GL_KEEP},
    {kDrawAddToMask, false, StencilTest::kNone, GL_REPLACE},
    {kDrawAddToMask | kDrawMasked, true, StencilTest::kOuterLevels, GL_REPLACE},
    {kDrawClearFromMask, false, StencilTest::kNone, GL_ZERO},
    {kDrawClearFromMask | kDrawNormal, true, StencilTest::kNone, GL_ZERO},
    {kDrawClearFromMask | kDrawOuterMasked, true, StencilTest::kOuterLevels, GL_ZERO},
    {kDrawClearFromMask | kDrawMasked, true, StencilTest::kOuterLevels, GL_ZERO},
};

constexpr GLuint kAllStencilBits = 0xFF;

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

/// Sets the bits to `value` everywhere. The write mask is left at all bits, for the draw mode to narrow.
void ClearStencilBits(GLuint bits, GLuint value) {
    glStencilMask(bits);
    glClearStencil(static_cast<GLint>(value));
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilMask(kAllStencilBits);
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
    if (!fOpenGLMode) {
        fMask.LimitLevels(MaskStack::kMaxDepth);
        return QK_Graphics::BeginDraw();
    }
    // Each level needs a bit of the stencil, and the context may have been given fewer than were asked for.
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    fMask.LimitLevels(stencilBits);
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
    if (fOpenGLMode)
        ApplyStencilState();
}

void QK_Graphics_OpenGL_Fixed::ApplyStencilState() {
    const auto state = std::ranges::find(kStencilStates, fDrawMode, &StencilState::drawMode);
    const bool usesStencil = state != std::end(kStencilStates);
    const bool paints = !usesStencil || state->writesColor;
    const bool writesColor = paints && fMask.Shows();
    glColorMask(writesColor, writesColor, writesColor, writesColor);
    const bool writesShown = paints && fMask.WritesShown() && !(fDrawMode & kDrawSelected);
    if (!usesStencil && !writesShown) {
        glStencilMask(kAllStencilBits);
        return glDisable(GL_STENCIL_TEST);
    }
    // A pixel passes when its bits of the tested levels are all set; what is written is the current level's bit.
    const StencilTest test = usesStencil ? state->test : StencilTest::kNone;
    const GLenum operation = usesStencil ? state->operation : GL_KEEP;
    const GLuint levels = test == StencilTest::kEveryLevel ? fMask.ActiveBits() : fMask.OuterBits();
    glEnable(GL_STENCIL_TEST);
    if (!writesShown) {
        glStencilFunc(test == StencilTest::kNone ? GL_ALWAYS : GL_EQUAL, fMask.ActiveBits(), levels);
        glStencilMask(fMask.LevelBit());
        glStencilOp(GL_KEEP, operation, operation);
        return;
    }
    // What is shown also writes the levels under the current one that it reaches, which are never among those
    // tested: every bit written is replaced by the reference's, which keeps the tested bits as they must be.
    const GLuint level = operation == GL_KEEP ? 0 : fMask.LevelBit();
    const GLuint cleared = (operation == GL_ZERO ? level : 0) | fMask.ShownClears();
    const GLuint reference = (fMask.ActiveBits() & ~cleared) | fMask.ShownSets();
    glStencilFunc(test == StencilTest::kNone ? GL_ALWAYS : GL_EQUAL, reference, levels);
    glStencilMask(level | fMask.ShownSets() | fMask.ShownClears());
    glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
}

bool QK_Graphics_OpenGL_Fixed::PassMaskThrough(bool clear, bool hidden) {
    const bool passes = QK_Graphics::PassMaskThrough(clear, hidden);
    if (fOpenGLMode)
        ApplyStencilState();
    return passes;
}

void QK_Graphics_OpenGL_Fixed::PushMask(bool filled) {
    if (!fOpenGLMode)
        return QK_Graphics::PushMask(filled);
    if (!fMask.Push())
        return ApplyStencilState();
    // The first level starts the stencil afresh; a deeper one keeps the levels under it.
    const GLuint bits = fMask.Depth() == 1 ? kAllStencilBits : fMask.LevelBit();
    ClearStencilBits(bits, filled ? fMask.LevelBit() : 0);
    ApplyStencilState();
}

void QK_Graphics_OpenGL_Fixed::PopMask() {
    QK_Graphics::PopMask();
    if (!fOpenGLMode)
        return;
    if (fMask.Depth() == 0)
        ClearStencilBits(kAllStencilBits, 0);
    ApplyStencilState();
}

void QK_Graphics_OpenGL_Fixed::ClearMask() {
    if (!fOpenGLMode)
        return QK_Graphics::ClearMask();
    if (fMask.Depth() > 0 && fMask.Refused() == 0)
        ClearStencilBits(fMask.LevelBit(), 0);
    ApplyStencilState();
}

void QK_Graphics_OpenGL_Fixed::Clear(const rgb_color& color) {
    if (!fOpenGLMode)
        return QK_Graphics::Clear(color);
    glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
