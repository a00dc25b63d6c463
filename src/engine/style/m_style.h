#pragma once

#include <array>
#include <memory>

#include "base/text/qk_string.h"
#include "engine/anim/anim_color.h"
#include "engine/style/m_shape_style.h"
#include "gfx/gl/qk_texture_ref.h"

class M_Brush;
class QK_BaseImage;
class QK_IoStream;
class RecordIo;

/// The fill and line style of a vector shape: colours, line width, brush and up to three effects.
///
/// A shape owns one style and may inherit from two more, which its document owns.
class M_Style {
public:
    static constexpr int kNoCaps = 0;
    static constexpr int kRoundCaps = 1;

    /// The defaults of VexoGlobals, with the colours keyed at `frame` only.
    explicit M_Style(int frame = 0);
    /// Copies what the text form carries, so the copy's fUUID is its name.
    M_Style(M_Style& other, const char* docPath);
    ~M_Style();
    M_Style(const M_Style&) = delete;
    M_Style& operator=(const M_Style&) = delete;

    void SetCurFrame(int frame);
    /// The last keyed frame of the colours and the effects.
    int Duration() const;

    /// A skipped part is left out of the text, and keeps its values on loading. Effects resolve the paths of their
    /// images against `docPath`, which may be null.
    void Save(QK_IoStream* stream, bool skipFill, bool skipLine, const char* docPath);
    bool Load(QK_IoStream* stream, bool skipFill, bool skipLine, const char* docPath);
    /// Takes over the parts of `other` that are not skipped, and its name, through the text form.
    void CopyFrom(M_Style& other, bool skipFill, bool skipLine, const char* docPath);

    /// Looks fBrushName up if that has not been done. `force` looks it up again and also loads fBrushGLTexture, so
    /// it needs a current GL context.
    void UpdateBrush(bool force);
    /// Forgets the brush that was looked up. Call it after changing fBrushName.
    void ClearBrushCache();

    /// The two fill effects, then the line effect; null for an empty slot.
    std::array<M_ShapeStyle*, 3> Effects() const { return {fFillEffect.get(), fFillEffect2.get(), fLineEffect.get()}; }
    /// Puts the effect into the first free fill slot; with both taken it is dropped.
    void AddFillEffect(std::unique_ptr<M_ShapeStyle> effect);

    // These add a fill effect as AddFillEffect does.
    void SetSoftEdge(float radius);
    void SetShading(float angle, float offset, float blur, rgb_color color);
    void SetShadow(float angle, float offset, float blur, rgb_color color);
    void SetHalo(float insetRadius, float blurRadius, rgb_color color, bool haloOnly);
    // These replace the line effect.
    void SetStrokeSoftEdge(float radius);
    void SetStrokeHalo(float insetRadius, float blurRadius, rgb_color color, bool haloOnly);

    // A plain value comes first: a member that scripts hold by reference must not share the style's address.
    bool fDefineFillCol = true;  ///< This style supplies the fill colour.
    bool fDefineLineWidth = true;
    bool fDefineLineCol = true;
    QK_String fName;
    QK_String fUUID;
    AnimColor fFillCol;
    AnimColor fLineCol;
    float fLineWidth;  ///< A fraction of the frame height.
    int fLineCaps = kRoundCaps;

    QK_String fBrushName;             ///< Empty for a solid line.
    bool fBrushIsColor = false;       ///< The brush image keeps its own colours.
    bool fBrushAlign = false;         ///< Stamps turn with the curve.
    float fBrushJitter = 6.2831855f;  ///< The range of a stamp's random rotation, in radians.
    float fBrushSpacing = 0.25f;      ///< A fraction of the line width.
    bool fBrushRandomize = true;      ///< The randomness changes from frame to frame.
    bool fBrushTint = true;           ///< Stamps take the line colour.
    bool fBrushRandomOrder = true;    ///< A multi-brush's cells come in random order. Never stored.

    std::unique_ptr<M_ShapeStyle> fFillEffect;
    std::unique_ptr<M_ShapeStyle> fFillEffect2;
    std::unique_ptr<M_ShapeStyle> fLineEffect;

    // What UpdateBrush found. The brush list owns the brush and its images.
    M_Brush* fBrush = nullptr;
    QK_BaseImage* fBrushTexture = nullptr;
    QK_BaseImage* fBrushDrawTexture = nullptr;
    QK_TextureRef fBrushGLTexture;

private:
    bool Transfer(RecordIo& io, bool skipFill, bool skipLine, const char* docPath);
    void TransferLine(RecordIo& io);
};
