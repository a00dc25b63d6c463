/*
 * Fills a shape with a picture, tiled or stretched. Process works on plain images, while Process2
 * draws a grid of textured triangles that bend with the layer's bones. In Process2 a painter turns
 * each grid point into texture coordinates, the raster fills the triangles into scratch, and the
 * window composites the result with the shape.
 */
#include "engine/style/effects/ss_texture.h"

#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/bone_warp.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/style/effects/grid_fill.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/raster/qk_raster.h"

namespace {

constexpr const char* kFillModeNames[] = {"/Dialogs/Styles/Texture/Tile=Tile",
                                          "/Dialogs/Styles/Texture/Stretch=Stretch"};

constexpr float kOverhang = 1.05f;
constexpr float kCells = 40;
/// Tiles are sized as if the target were this many pixels lower. The look of existing documents depends on it.
constexpr int kTileHeightAllowance = 128;

// Rounds down and not toward zero, so that places left of or below the origin continue the same
// tiling: -1.25 gives 0.75, not -0.25.
float Fraction(float value) {
    return value - std::floor(value);
}

}  // namespace

EffectDescription SS_Texture::Description() const {
    static constexpr EffectField kFields[] = {
        {Member<&SS_Texture::fPath>, "/Dialogs/Styles/Texture/SelectImage=Select Texture..."},
        {.fValue = Member<&SS_Texture::fFillMode>,
         .fLabel = "/Dialogs/Styles/Texture/FillMode=Fill mode:",
         .fControl = EffectField::kRadioButtons,
         .fChoices = kFillModeNames},
        kBookmarkField,
    };
    return {"/Dialogs/Styles/Texture/Title=Texture", kFields};
}

void SS_Texture::Process(const QK_image* img, QK_Rect rect, const QK_image* scratch, VexoDoc*, float) {
    if (!LoadPicture())
        return;
    if (fFillMode == kTile)
        return QK_ImageOps::TileImageAlpha(fImage, img, 0, 0);
    // The stretched picture covers only the rectangle, so anything left in scratch outside it
    // would otherwise be blitted too.
    QK_ImageOps::Clear(scratch, {});
    QK_ImageOps::StretchBlit(fImage, scratch, rect.left, rect.top, rect.Width(), rect.Height(), true);
    QK_ImageOps::BlitAlpha(scratch, img, 0, 0);
}

void SS_Texture::Process2(XGraphics* g, const QK_image* img, QK_Rect rect, QK_BBox bbox, const QK_image* scratch,
                          VexoDoc* doc, MeshLayer* layer, float scale, M_Shape* shape, bool render) {
    // The bone warp below needs both a layer and a document, so the base class takes over when
    // either is missing.
    if (!layer || !doc)
        return M_ShapeStyle::Process2(g, img, rect, bbox, scratch, doc, layer, scale, shape, render);
    const auto window = ShapeWindow::At(g, scratch, rect);
    if (!window || !LoadPicture())
        return;

    GridFill grid(*g, *window, bbox, render, kOverhang);
    grid.fCells.Set(kCells, kCells);

    // Tiles keep their place in drawing space when the shape moves.
    QK_Vector2 tilesPerUnit(1 / grid.fSize.x, 1 / grid.fSize.y);
    QK_Vector2 first;
    if (fFillMode == kTile) {
        const float pixelsPerUnit = float(g->Height() - kTileHeightAllowance) / 2;
        // For a target 848 pixels high, a unit is (848 - 128) / 2 = 360 pixels, so a picture 180
        // pixels wide repeats twice per unit.
        tilesPerUnit.Set(pixelsPerUnit / float(fImage.Width()), pixelsPerUnit / float(fImage.Height()));
        // Only the fraction of a tile matters at the corner. With two tiles per unit and a left
        // edge at -0.3, the fraction of -0.6 is 0.4, and the first coordinate 0.9.
        first.Set(Fraction(grid.fTopLeft.x * tilesPerUnit.x) + 0.5f,
                  Fraction(-grid.fTopLeft.y * tilesPerUnit.y) + 0.5f);
    }
    // A grid or picture without width or height would give infinite tile counts.
    if (!tilesPerUnit.IsFinite())
        return;
    const auto paint = [&](QK_Vector2 point) {
        const QK_Vector2 offset = point - grid.fTopLeft;
        // Drawing space has y pointing up and texture rows run down, so the vertical offset is
        // subtracted.
        return TexturedVertex({first.x + offset.x * tilesPerUnit.x, first.y - offset.y * tilesPerUnit.y});
    };

    QK_Raster raster;
    raster.SetDest(&window->fScratch);
    raster.SetTexture(fImage);
    raster.AllowRepeatingTextures(fFillMode == kTile);
    raster.SetTexelCentres(true);
    const BoneWarp bones(layer, *doc, doc->CurFrame());
    grid.PrepareScratch(true);
    // The warp is passed by reference and has to outlive this call.
    grid.Draw(kPolyTextureFiltered, paint, std::cref(bones), [&](QK_poly& triangle) { raster.DrawPoly_f(&triangle); });
    window->Composite(true, false);
}
