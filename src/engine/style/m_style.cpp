/*
 * Manages a style in memory: its colour channels, its three effect slots and the brush it refers
 * to by name. Frame changes and durations cover the colours and every filled slot. UpdateBrush
 * caches pointers into the shared brush, which stay until ClearBrushCache or another lookup.
 */
#include "engine/style/m_style.h"

#include <algorithm>

#include "base/util/uuid.h"
#include "engine/style/m_brush.h"
#include "engine/vexo_globals.h"

M_Style::M_Style(int frame) : fUUID(generateUUID()), fLineWidth(VexoGlobals::LineWidth) {
    fFillCol.StartAt(frame, QK_ColorVector(VexoGlobals::FillCol));
    fLineCol.StartAt(frame, QK_ColorVector(VexoGlobals::LineCol));
    SetCurFrame(frame);
}

// Starting from a default style gives values to what the text form leaves out, such as
// fBrushRandomOrder.
M_Style::M_Style(M_Style& other, const char* docPath) : M_Style(0) {
    CopyFrom(other, false, false, docPath);
}

M_Style::~M_Style() = default;

void M_Style::SetCurFrame(int frame) {
    fFillCol.SetCurFrame(frame);
    fLineCol.SetCurFrame(frame);
    for (M_ShapeStyle* effect : Effects()) {
        if (effect)
            effect->SetCurFrame(frame);
    }
}

int M_Style::Duration() const {
    int duration = std::max({0, fFillCol.Duration(), fLineCol.Duration()});
    for (const M_ShapeStyle* effect : Effects()) {
        if (effect)
            duration = std::max(duration, effect->Duration());
    }
    return duration;
}

void M_Style::AddFillEffect(std::unique_ptr<M_ShapeStyle> effect) {
    if (!fFillEffect)
        fFillEffect = std::move(effect);
    else if (!fFillEffect2)
        fFillEffect2 = std::move(effect);
}

void M_Style::UpdateBrush(bool force) {
    if (!force && (fBrushName.IsEmpty() || fBrushTexture))
        return;
    fBrush = M_Brush::FindBrush(fBrushName);
    // After ClearBrushCache, a name that is not found leaves fBrushTexture null, so the next call
    // searches again.
    if (!fBrush)
        return;
    // Texture() must come before fIsColor is read, because loading the picture is what sets it.
    fBrushTexture = fBrush->Texture();
    fBrushDrawTexture = fBrush->DrawTexture();
    fBrushIsColor = fBrush->fIsColor;
    if (force)
        fBrushGLTexture.Load((fBrushIsColor && !fBrushTint ? fBrush->Image() : fBrushTexture)->Image(), true, false);
}

void M_Style::ClearBrushCache() {
    fBrush = nullptr;
    fBrushTexture = nullptr;
    fBrushDrawTexture = nullptr;
    fBrushGLTexture.Release();
}
