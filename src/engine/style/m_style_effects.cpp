/*
 * Builds soft, shading, shadow and halo effects from plain values and puts them into a style's
 * slots. The fill versions go through AddFillEffect, so calls add up until both slots are taken,
 * and a further one changes nothing. The line versions assign fLineEffect, which destroys the
 * effect that was there.
 */
#include "engine/style/effects/ss_halo.h"
#include "engine/style/effects/ss_shaded.h"
#include "engine/style/effects/ss_shadow.h"
#include "engine/style/effects/ss_soft.h"
#include "engine/style/m_style.h"

void M_Style::SetSoftEdge(float radius) {
    AddFillEffect(std::make_unique<SS_Soft>(radius));
}

void M_Style::SetShading(float angle, float offset, float blur, rgb_color color) {
    AddFillEffect(std::make_unique<SS_Shaded>(angle, offset, blur, color));
}

void M_Style::SetShadow(float angle, float offset, float blur, rgb_color color) {
    AddFillEffect(std::make_unique<SS_Shadow>(angle, offset, blur, color));
}

void M_Style::SetHalo(float insetRadius, float blurRadius, rgb_color color, bool haloOnly) {
    AddFillEffect(std::make_unique<SS_Halo>(insetRadius, blurRadius, color, haloOnly));
}

void M_Style::SetStrokeSoftEdge(float radius) {
    fLineEffect = std::make_unique<SS_Soft>(radius);
}

void M_Style::SetStrokeHalo(float insetRadius, float blurRadius, rgb_color color, bool haloOnly) {
    fLineEffect = std::make_unique<SS_Halo>(insetRadius, blurRadius, color, haloOnly);
}
