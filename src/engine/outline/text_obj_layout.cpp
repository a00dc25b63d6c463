// Setting a text in a font's outlines.

#include <algorithm>
#include <unordered_map>

#include "base/math/qk_bbox.h"
#include "base/text/visual_order.h"
#include "base/util/scope_guard.h"
#include "engine/insert_text_params.h"
#include "engine/mesh/cleanup_pause.h"
#include "engine/mesh/shape_builder.h"
#include "engine/outline/text_obj.h"
#include "gfx/font/code_points.h"
#include "gfx/font/freetype_library.h"
#include "gfx/font/qk_font.h"

namespace {

/// Tracking is a share of this, whatever the font's own units per em.
constexpr int kNominalUnitsPerEm = 4096;

/// The first point and curve ID of a stretch of the text; or the counts of the mesh, where it ends.
struct MeshSpan {
    int point;
    int curve;
};

bool IsLineBreak(char32_t c) {
    return c == '\r' || c == '\n';
}

/// A tab is set as a space, as a saved text layer keeps it: faces have no glyph for it, and would show a box.
FT_UInt GlyphOf(FT_Face face, char32_t c) {
    return FT_Get_Char_Index(face, c == '\t' ? U' ' : c);
}

/// Sums the outline points of every glyph that the text sets. Each distinct glyph is loaded once.
TextOutlineCount CountGlyphOutlines(FT_Face face, const std::u32string& text) {
    TextOutlineCount count;
    std::unordered_map<FT_UInt, int> pointsOf;
    for (const char32_t c : text) {
        if (IsLineBreak(c))
            continue;
        const FT_UInt glyph = GlyphOf(face, c);
        auto [found, isNew] = pointsOf.try_emplace(glyph, -1);
        if (isNew && FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0)
            found->second = face->glyph->format == FT_GLYPH_FORMAT_OUTLINE ? face->glyph->outline.n_points : 0;
        if (found->second < 0)
            continue;  // As the layout, which passes over a glyph that does not load.
        ++count.characters;
        count.points += found->second;
    }
    return count;
}

}  // namespace

/// One text on its way into the mesh. The pen position is in font units, y up.
class TextObj::Layout {
public:
    Layout(TextObj& builder, FT_Face face, const InsertTextParams& params, int startLine)
        : fBuilder(builder),
          fMesh(*builder.fMesh),
          fFace(face),
          fParams(params),
          fKerningFactor(params.fKerning * 0.01f * 0.25f),
          fPenY(-int64_t{std::max(startLine, 0)} * face->height),
          fText{fMesh.GetNumPoints(), fMesh.GetNumCurves()},
          fLineStarts{fMesh.GetNumPoints()} {}

    void Run(const std::u32string& text, const OutlineProgress& progress) {
        for (size_t i = 0; i < text.size(); ++i) {
            if (IsLineBreak(text[i])) {
                if (text.compare(i, 2, U"\r\n") == 0)
                    ++i;
                NewLine();
            } else if (AddGlyph(GlyphOf(fFace, text[i])) && progress) {
                progress(false, static_cast<float>(i + 1) / text.size());
            }
        }
        MakeShapes();
        Justify();
    }

private:
    void NewLine() {
        fPenX = 0;
        fPenY -= int64_t{fFace->height} + RoundToInt(fFace->height * (fParams.fLeading * 0.01f));
        fLineStarts.push_back(fMesh.GetNumPoints());
    }

    /// The pair's kerning is in 64ths of a pixel at 12 pixels, yet added as font units. Documents are spaced by that.
    void Kern(FT_UInt glyph) {
        FT_Vector kerning;
        if (FT_HAS_KERNING(fFace) && fPreviousGlyph != 0 && glyph != 0 &&
            FT_Get_Kerning(fFace, fPreviousGlyph, glyph, FT_KERNING_DEFAULT, &kerning) == 0)
            fPenX += kerning.x + RoundToInt(kerning.x * fKerningFactor);
    }

    bool AddGlyph(FT_UInt glyph) {
        Kern(glyph);
        if (FT_Load_Glyph(fFace, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0)
            return false;
        fGlyphs.push_back({fMesh.GetNumPoints(), fMesh.GetNumCurves()});
        if (fFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            fBuilder.fOffset = QK_Vector2(fPenX, fPenY) * fBuilder.fScale;
            fBuilder.Iterate(&fFace->glyph->outline);
        }
        fPenX += fFace->glyph->advance.x + RoundToInt(kNominalUnitsPerEm * fKerningFactor);
        fPreviousGlyph = glyph;
        return true;
    }

    /// One shape for the whole text, or one for each glyph in turn. They are made once all outlines are there: each
    /// outline that closes looks over every shape of the mesh, so that made glyph by glyph a long text would take
    /// time that grows with the square of its length.
    void MakeShapes() {
        const MeshSpan end{fMesh.GetNumPoints(), fMesh.GetNumCurves()};
        for (int pointID = fText.point; pointID < end.point; ++pointID)
            fMesh.GetPoint(pointID)->fSelected = false;
        if (fParams.fOneShape) {
            MakeShape(fText, end, false);
            return;
        }
        for (size_t glyph = 0; glyph < fGlyphs.size(); ++glyph)
            MakeShape(fGlyphs[glyph], glyph + 1 < fGlyphs.size() ? fGlyphs[glyph + 1] : end, glyph > 0);
    }

    /// Of the points from `first` to `end`, on the curves from `first` to `end`. The first shape looks over the whole
    /// mesh, as it always did; the outlines of one glyph touch no other, so those after it look only at their own.
    void MakeShape(MeshSpan first, MeshSpan end, bool onlyThese) {
        for (int pointID = first.point; pointID < end.point; ++pointID)
            fMesh.GetPoint(pointID)->fSelected = true;
        const ScopeGuard deselect([&] {
            for (int pointID = first.point; pointID < end.point; ++pointID)
                fMesh.GetPoint(pointID)->fSelected = false;
        });
        ShapeRequest request;
        if (onlyThese)
            request.within = {first.point, end.point, first.curve, end.curve};
        request.frame = fBuilder.fFrame;
        request.skipFillStyle = !fParams.fFill;
        request.skipLineStyle = !fParams.fStroke;
        const int shapeID = BuildShapeFromSelection(fMesh, request);
        if (shapeID < 0)
            return;
        M_Shape& shape = *fMesh.GetShape(shapeID);
        shape.fHasFill = fParams.fFill;
        shape.fHasOutline = fParams.fStroke;
        shape.fMyStyle.fFillCol.SetValue(request.frame, fParams.fFillCol);
        shape.fMyStyle.fLineCol.SetValue(request.frame, fParams.fLineCol);
    }

    QK_BBox BoxOf(int firstPoint, int endPoint) const {
        QK_BBox box;
        for (int pointID = firstPoint; pointID < endPoint; ++pointID)
            box.AccumulatePoint(fMesh.GetPoint(pointID)->fPos);
        return box;
    }

    void Justify() {
        const int justification = fParams.fJustification;
        const float side = justification == InsertTextParams::kLeft     ? -1
                           : justification == InsertTextParams::kCenter ? 0
                                                                        : 1;
        const float width = BoxOf(fLineStarts.front(), fMesh.GetNumPoints()).Extent().x;
        for (size_t line = 0; line < fLineStarts.size(); ++line) {
            const int end = line + 1 < fLineStarts.size() ? fLineStarts[line + 1] : fMesh.GetNumPoints();
            const QK_BBox box = BoxOf(fLineStarts[line], end);
            const QK_Vector2 shift(side * (width - box.Extent().x) / 2 - box.Center().x, 0);
            for (int pointID = fLineStarts[line]; pointID < end; ++pointID) {
                M_Point& point = *fMesh.GetPoint(pointID);
                point.fSelected = true;
                point.SetPos(point.fPos + shift, fBuilder.fFrame);
            }
        }
    }

    TextObj& fBuilder;
    M_Mesh& fMesh;
    FT_Face fFace;
    const InsertTextParams& fParams;
    float fKerningFactor;
    int64_t fPenX = 0;
    int64_t fPenY;
    FT_UInt fPreviousGlyph = 0;
    MeshSpan fText;                 ///< Where the text's points and curves begin.
    std::vector<MeshSpan> fGlyphs;  ///< Where the points and curves of each glyph begin.
    std::vector<int> fLineStarts;   ///< The first point ID of each line.
};

TextOutlineCount TextObj::CountOutlines(const InsertTextParams& params) {
    const std::unique_ptr<QK_Font> font = QK_Font::CreateFontByName(params.fFontName);
    bool isValidText = true;
    const std::u32string text =
        font ? InVisualOrder(DecodeCodePoints(params.fText.View(), &isValidText)) : std::u32string();
    return font && font->FreeTypeFace() && isValidText ? CountGlyphOutlines(font->FreeTypeFace(), text)
                                                       : TextOutlineCount();
}

TextOutlineCount TextObj::CreateTextObject(const InsertTextParams& params, int docHeight, int startLine,
                                           const OutlineProgress& progress) {
    const ScopeGuard reportEnd([&] {
        if (progress)
            progress(true, 1);
    });
    fDocHeight = docHeight;
    const std::unique_ptr<QK_Font> font = QK_Font::CreateFontByName(params.fFontName);
    if (!font)
        return {};
    if (progress)
        progress(false, 0);
    bool isValidText = true;
    // Glyphs are set from left to right, so right-to-left script is put in that order first.
    const std::u32string text = InVisualOrder(DecodeCodePoints(params.fText.View(), &isValidText));
    FT_Face face = font->FreeTypeFace();
    // Measured before anything changes, so that a text too long leaves the mesh as it was.
    const TextOutlineCount count = face && isValidText ? CountGlyphOutlines(face, text) : TextOutlineCount();
    if (!count.Fits())
        return count;
    fMesh->DeselectPoints();
    if (!face || !isValidText)
        return count;
    const CleanupPause pause(*fMesh);
    Layout(*this, face, params, startLine).Run(text, progress);
    return count;
}
