#include "gfx/gl/texture_tint.h"

#include <array>

#include "gfx/gl/opengl.h"

namespace {

using EnvColor = std::array<GLfloat, 4>;

/// Sets the combiner of the active unit: `rgb` from up to three sources (each with the operand of its colour, or of
/// its alpha where `fromAlpha` says), and the alpha from `alpha` applied to `alphaSources`.
void Combine(GLint rgb, std::array<GLint, 3> sources, std::array<bool, 3> fromAlpha, GLint alpha,
             std::array<GLint, 2> alphaSources, const EnvColor& constant) {
    constexpr GLenum kSources[] = {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB};
    constexpr GLenum kOperands[] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, rgb);
    for (size_t i = 0; i < sources.size(); ++i) {
        glTexEnvi(GL_TEXTURE_ENV, kSources[i], sources[i]);
        glTexEnvi(GL_TEXTURE_ENV, kOperands[i], fromAlpha[i] ? GL_SRC_ALPHA : GL_SRC_COLOR);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, alpha);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, alphaSources[0]);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, alphaSources[1]);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant.data());
}

/// A later unit only combines while it has a texture of its own; it is given the same one, whose texels it ignores.
void BeginLaterUnit(GLenum unit, GLuint texture) {
    glActiveTexture(unit);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
}

}  // namespace

// The grey takes three steps, each unit's result clamped to 0..1: the dot product of the second unit weighs each
// channel's distance from a half, so the texel is first halved and lifted by a half, which keeps every distance
// positive; then 4 × (⅔ − ½) × ½ = ⅓ of each channel is summed; then the tint covers the grey by its alpha.
ScopedTextureTint::ScopedTextureTint(rgb_color tint) {
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT);
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    Combine(GL_INTERPOLATE, {GL_TEXTURE, GL_CONSTANT, GL_CONSTANT}, {false, false, true}, GL_MODULATE,
            {GL_TEXTURE, GL_PRIMARY_COLOR}, {1, 1, 1, 0.5f});

    BeginLaterUnit(GL_TEXTURE1, GLuint(texture));
    constexpr GLfloat kThirdOfSum = 2.0f / 3;
    Combine(GL_DOT3_RGB, {GL_PREVIOUS, GL_CONSTANT, GL_CONSTANT}, {false, false, false}, GL_REPLACE,
            {GL_PREVIOUS, GL_PREVIOUS}, {kThirdOfSum, kThirdOfSum, kThirdOfSum, 1});

    BeginLaterUnit(GL_TEXTURE2, GLuint(texture));
    constexpr GLfloat kByte = 255;
    Combine(GL_INTERPOLATE, {GL_CONSTANT, GL_PREVIOUS, GL_CONSTANT}, {false, false, true}, GL_REPLACE,
            {GL_PREVIOUS, GL_PREVIOUS}, {tint.r / kByte, tint.g / kByte, tint.b / kByte, tint.a / kByte});
    glActiveTexture(GL_TEXTURE0);
}

ScopedTextureTint::~ScopedTextureTint() {
    glPopAttrib();
}
