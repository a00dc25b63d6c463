/*
 * Fills a shape with a still picture or a movie frame, placed by the shape's two effect handles.
 * LoadTexture brings the right picture into fImage, PlaceTexture makes the painter that maps
 * points to texture coordinates, and Process2 draws the grid into scratch and composites it. The
 * movie reader and the number of the last frame read persist between draws, so that a repeated
 * frame isn't decoded again; ReleaseMedia drops both together. The remaining methods report the
 * file to the document's media handling.
 */
#include "engine/style/effects/ss_texture2.h"

#include <algorithm>

#include "base/text/qk_string_list.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/image/picture_support.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_shape.h"
#include "engine/style/effects/grid_fill.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/raster/qk_raster.h"
#include "media/movie/qk_movie_reader.h"

namespace {

constexpr const char* kFillModeNames[] = {"/Dialogs/Styles/Texture2/Tile=Tile",
                                          "/Dialogs/Styles/Texture2/DontRepeat=Don't Repeat"};

/// The picture's height, over the distance between the handles.
constexpr float kHeightInHandleDistances = 2.25f;

/// Null when the handles are in one place, which gives the picture no size.
GridFill::Painter PlaceTexture(const QK_image& texture, const M_Shape* shape, const QK_BBox& bbox) {
    // Without a shape, the centre of the box and the middle of its top edge stand in for the
    // handles.
    const QK_Vector2 center = shape ? shape->EffectHandle1() : bbox.Center2D();
    const QK_Vector2 top = shape ? shape->EffectHandle2() : QK_Vector2(center.x, bbox.fMax.y);
    const QK_Vector2 handles = center - top;
    // Written as a negated comparison so that a NaN distance is refused as well.
    if (!(handles.Mag() > kEpsilon))
        return nullptr;
    // Dividing by the squared length makes the dot product count in handle distances, and the
    // constant turns those into picture heights. Handles 0.4 apart give a picture 0.9 high; the
    // first handle lies at its middle, and the second at 0.5 - 1 / 2.25, about 0.06 from its top.
    const QK_Vector2 down = handles / (handles.SquaredMag() * kHeightInHandleDistances);
    // Keeps the picture's proportions: at 200 by 100 texels the factor is 0.5, so the coordinate
    // across grows half as fast and the picture is twice as wide as high.
    const QK_Vector2 across = down.GetOrthogonal() * (float(texture.height) / float(texture.width));
    return [=](QK_Vector2 point) {
        return TexturedVertex({(point - center).Dot(across) + 0.5f, (point - center).Dot(down) + 0.5f});
    };
}

}  // namespace

SS_Texture2::SS_Texture2() = default;
SS_Texture2::~SS_Texture2() = default;

EffectDescription SS_Texture2::Description() const {
    static constexpr EffectField kFields[] = {
        {Member<&SS_Texture2::fPath>, "/Dialogs/Styles/Texture2/SelectImage=Select Texture..."},
        {.fValue = Member<&SS_Texture2::fFillMode>,
         .fLabel = "/Dialogs/Styles/Texture2/FillMode=Fill mode:",
         .fControl = EffectField::kRadioButtons,
         .fChoices = kFillModeNames},
        {.fValue = Member<&SS_Texture2::fThroughAlpha>,
         .fLabel = "/Dialogs/Styles/Texture2/ThroughTransparency=Through transparency",
         .fStorage = EffectField::kOffInOlderFiles,
         .fSince = EffectField::kNewerGeneration},
        kBookmarkField,
    };
    return {"/Dialogs/Styles/Texture2/Title=Texture", kFields};
}

void SS_Texture2::ReleaseMedia() {
    TextureEffect::ReleaseMedia();
    fMovieReader.reset();
    // If the number stayed, a reopened movie asked for the same frame would skip reading it.
    fMovieFrame = kNoFrame;
}

bool SS_Texture2::LoadTexture(const VexoDoc& doc, const MeshLayer* layer) {
    if (!IsMovieFile())
        return LoadPicture();
    // The reader stays open until the media is released. A failed opening leaves it null, so the
    // next draw tries again.
    if (!fMovieReader)
        fMovieReader = OpenMovie(fPath);
    if (!fMovieReader)
        return false;
    // The image is allocated once, at the movie's size, and later frames are read into it.
    // Initialize reports success as zero.
    if (!fImage.IsValid() && fImage.Initialize(fMovieReader->GetWidth(), fMovieReader->GetHeight(), 32) != 0)
        return false;

    const int layerFrame = layer ? layer->DocToLayerFrame(doc.CurFrame()) : doc.CurFrame();
    // Converts document frames to movie frames by the ratio of their rates: layer frame 48 at 24
    // frames a second is frame 60 of a movie at 30.
    const int wanted = RoundToInt(float(layerFrame) * (fMovieReader->GetFps() / doc.Fps()));
    // The movie holds its first frame before the start and its last one after the end. The lower
    // bound is applied last, so a movie that reports no frames gives 0 and not -1.
    const int frame = std::max(0, std::min(wanted, fMovieReader->GetNumFrames() - 1));
    if (frame != fMovieFrame)
        fMovieReader->ReadFrame(frame, fImage);
    fMovieFrame = frame;
    return true;
}

void SS_Texture2::Process2(XGraphics* g, const QK_image*, QK_Rect rect, QK_BBox bbox, const QK_image* scratch,
                           VexoDoc* doc, MeshLayer* layer, float, M_Shape* shape, bool render) {
    const auto window = ShapeWindow::At(g, scratch, rect);
    // The window is checked first, so no picture is loaded or movie frame read for a shape that
    // has nowhere to draw. The layer may be null here, in which case the document's frame is used.
    if (!window || !doc || !LoadTexture(*doc, layer))
        return;
    const GridFill::Painter paint = PlaceTexture(*fImage.Image(), shape, bbox);
    if (!paint)
        return;

    const GridFill grid(*g, *window, bbox, render);
    // The view takes the nearest texel, blended, so that texels under half alpha show faintly as in the output.
    const PolyType type = render ? kPolyTextureFiltered : kPolyTextureComposited;
    // Over the shape's own pixels, texels short of opaque let the fill show through; only the output cuts it away.
    grid.PrepareScratch(render && fThroughAlpha);
    // Grayed-out shapes go through XGraphics, which can tint the texture; the others go straight
    // to the raster. Both draw into the same scratch image with the same painter.
    if (IsGrayedOut(doc, layer, render)) {
        XGraphics tinted;
        tinted.AttachToImage(&window->fScratch);
        tinted.BeginDraw();
        tinted.SetTexture(fImage);
        tinted.SetTextureTint(UnselectedPictureTint());
        // The tinted view's spans key or filter, nothing between.
        const PolyType tintedType = render ? kPolyTextureFiltered : kPolyTextureKeyed;
        grid.DrawBent(tintedType, paint, layer, *doc, [&](QK_poly& triangle) { tinted.DrawPoly(&triangle, true); });
        tinted.EndDraw();
    } else {
        QK_Raster raster;
        raster.SetDest(&window->fScratch);
        raster.SetTexture(fImage);
        raster.AllowRepeatingTextures(fFillMode == kTile);
        raster.SetTexelCentres(true);
        grid.DrawBent(type, paint, layer, *doc, [&](QK_poly& triangle) { raster.DrawPoly_f(&triangle); });
    }
    // Runs under the same condition as the scratch preparation above, and has to come before
    // compositing.
    if (render && fThroughAlpha)
        QK_ImageOps::PrepForBlackAlpha(&window->fScratch);
    window->Composite(render, fThroughAlpha);
}

void SS_Texture2::GetAllMediaUsed(QK_StringList* paths) {
    if (fPath.IsEmpty())
        return;
    paths->AddIfUnique(fPath);
    // Sorts the whole list, including the paths that other callers have added.
    paths->Sort();
}

bool SS_Texture2::GatherMediaFiles(VexoDoc* doc, const char* folder, const char* keepFolder) {
    const MediaReference file = IsMovieFile()
                                    ? MediaReference{fPath, MediaReference::kMovie, "/Layers/MeshLayer/Movies=Movies"}
                                    : MediaReference{fPath, MediaReference::kImage, "/Layers/MeshLayer/Images=Images"};
    // An effect without a picture has nothing to gather and counts as a success; the file is
    // gathered only when there is a path.
    return fPath.IsEmpty() || GatherMediaFile(file, folder, keepFolder, doc);
}

void SS_Texture2::GatherMediaFileDescriptors(VexoDoc*, std::vector<QK_Message>* descriptors) {
    if (descriptors && !fPath.IsEmpty())
        AddMediaLeaf(descriptors, fPath);
}
