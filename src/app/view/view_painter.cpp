/*
 * Paints an edit view in layers of its own: the document, a tracing image, decorations, the
 * editing overlay, and last the marks that stay fixed to the screen. Paint frames the whole run:
 * it installs the quality flags, clears the target, catches what DrawPicture throws and brings the
 * graphics back to a known state. Two graphics share the target image: fGraphics carries the view
 * transform, and fOverlay, attached afresh for each picture, draws the screen marks over the
 * result. The scratch and right-eye images are kept between pictures and made again only when the
 * target's size changes.
 */
#include "app/view/view_painter.h"

#include "app/view/mode_indicator.h"
#include "app/view/view_decorations.h"
#include "base/thread/caught_failure.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/image/image_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

constexpr float kCurveTolerance = 10;
constexpr float kTouchTolerance = 2;
constexpr int kTouchRadius = 16;
constexpr uint8_t kTouchOpacity = 128;
constexpr rgb_color kFrameZeroColor = {220, 64, 64, 255};
constexpr int kFocusShadowWidth = 4;
constexpr uint8_t kFocusShadowOpacity = 64;
constexpr float kFocusDarkening = 0.3f;
constexpr float kLeastStereoSeparation = 0.000001f;

// Two nested frames make a border two units thick. `bounds` is a copy, so the inset does not reach
// the caller.
void DrawBorder(QK_Graphics& g, QK_Rect bounds, rgb_color color) {
    g.SetColor(color);
    g.FrameRect(bounds);
    bounds.InsetBy(1, 1);
    g.FrameRect(bounds);
}

}  // namespace

void MatchTargetSize(QK_BaseImage& image, const QK_Graphics& graphics) {
    if (image.Width() != graphics.Width() || image.Height() != graphics.Height())
        image.Initialize(graphics.Width(), graphics.Height(), 32);
}

void DrawDocumentLayers(VexoDoc& doc, XGraphics& graphics, const QK_image* scratch, VexoDrawStatus& status) {
    graphics.SetBezierTolerance(kCurveTolerance);
    VexoLayer* selected = doc.SelLayer();
    // One mode serves the whole loop and changes as it passes the selected layer: the default type
    // below it, kDrawCurrent on it, kDrawAboveCurrent after it. A selected group is drawn with the
    // default type.
    VexoLayerDrawMode mode;
    for (int depth = 0; depth < doc.CountLayers(); ++depth) {
        VexoLayer* layer = doc.LayerByDepth(depth);
        if (layer == selected && !layer->IsGroupType())
            mode.fType = kDrawCurrent;
        if (layer->IsFullyVisible(&doc, false, false, -1))
            layer->DrawMe(&doc, &graphics, scratch, &mode, selected, &status, nullptr);
        // Outside the visibility test, so a hidden selected layer still marks the layers after it
        // as lying above.
        if (layer == selected)
            mode.fType = kDrawAboveCurrent;
    }
}

// Takes the global quality flags as they are now. Later changes go through fQualityFlags, which
// Paint puts in force for the length of one picture.
ViewPainter::ViewPainter(VexoDoc* doc, XGraphics& graphics)
    : fQualityFlags(VexoGlobals::QualityFlags),
      fDoc(doc),
      fGraphics(graphics),
      fOverlay(std::make_unique<QK_Graphics_OpenGL_Fixed>()),
      fModeIndicator(std::make_unique<ModeIndicator>()) {}

ViewPainter::~ViewPainter() = default;

// Dropping the layer is what makes the next picture load the new path; null or an empty path means
// no image.
void ViewPainter::SetTracingImage(const char* path) {
    fTracingPath = path ? path : "";
    fTracingLayer.reset();
}

// False until the image has been drawn once, because only DrawTracingImage creates the layer.
bool ViewPainter::HasTracingImage() const {
    return fTracingLayer && fTracingLayer->Image()->IsValid();
}

bool ViewPainter::IsStereoPossible() const {
    return fDoc && fDoc->StereoSeparation() >= kLeastStereoSeparation;
}

std::exception_ptr ViewPainter::Paint(const Request& request) {
    const ScopedValue quality(VexoGlobals::QualityFlags, fQualityFlags);
    const rgb_color background = fDoc ? fDoc->BackCol() : VexoGlobals::BackCol;
    // Taken before any drawing, because DrawAnaglyph attaches the graphics to another image, and a
    // throw there would otherwise lose the way back to the target.
    const QK_image target = *fGraphics.Image();
    fGraphics.SetOpenGLMode(request.fOpenGL);
    fGraphics.SetViewMode(VIEW_MODE_VECTOR);
    fGraphics.BeginDraw();
    fGraphics.Clear(background);
    // The failure is caught here, not passed through, so that the closing steps below run in
    // either case. Without a document the picture is just the background.
    const std::exception_ptr thrown = fDoc ? CaughtFailure([&] { DrawPicture(request); }) : nullptr;
    if (thrown) {
        // The anaglyph may have been drawing into the right eye's picture, and a layer into a mask of its own.
        fDoc->SetCurrentStereoView(kStereoOff);
        fGraphics.AttachToImage(&target);
        fGraphics.SetViewMode(VIEW_MODE_VECTOR);
        fGraphics.BeginDraw();
        // A layer that was writing only the mask leaves OpenGL's colour writes off and its stencil test on, which
        // would keep the clear from covering what the picture had drawn. The masks are gone with BeginDraw.
        fGraphics.SetDrawMode(kDrawNormal);
        fGraphics.Clear(background);
    }
    fGraphics.EndDraw();
    // Between pictures the graphics is left out of OpenGL mode, whether or not this one used it.
    fGraphics.SetOpenGLMode(false);
    fGraphics.BeginDraw();  // Whatever transform a tool has left must not displace the mouse.
    return thrown;
}

void ViewPainter::DrawPicture(const Request& request) {
    fStatus.fState = request.fState;
    // The layers get the scratch image as a working surface, so it has to match the target before
    // DrawDocument starts.
    MatchTargetSize(fScratch, fGraphics);
    fOverlay->SetOpenGLMode(request.fOpenGL);
    // The same image as the layers use, so the marks drawn last land on top of them.
    fOverlay->AttachToImage(fGraphics.Image());
    fOverlay->SetViewPixelScaling(fGraphics.ViewPixelScaling());
    fOverlay->BeginDraw();
    DrawDocument(request);
    DrawScreenMarks(request);
}

// Called on its own, it works with the scratch image and the status that the latest Paint left.
void ViewPainter::DrawLayers() {
    if (fDoc)
        DrawDocumentLayers(*fDoc, fGraphics, fScratch, fStatus);
}

void ViewPainter::DrawDocument(const Request& request) {
    const bool outside = fDoc->IsOutsideViewEnabled();
    const bool stereo = fStereoOn && IsStereoPossible() && !outside;
    fDoc->SetCurrentStereoView(kStereoOff);
    // The anaglyph is mixed from pixels in memory. With OpenGL on, the flag reports this and the
    // layers are drawn below as an ordinary single picture.
    if (stereo)
        VexoGlobals::OpenGLDrawingFailed = true;
    if (stereo && !request.fOpenGL)
        DrawAnaglyph();
    else
        DrawLayers();

    if (fTracingOn && !fTracingPath.IsEmpty() && !outside)
        DrawTracingImage();
    DrawViewDecorations(fGraphics, *fDoc);
    DrawEditingOverlay(request);
}

/// The red of the left eye's picture, with the green and blue of the right one's.
void ViewPainter::DrawAnaglyph() {
    // Both eyes must start from the same ground: the document's background in the camera view, a
    // clear one elsewhere. The right eye's clear below makes the same choice.
    if (VexoGlobals::PlixViewMode != PLIX_VIEW_CAMERA)
        fGraphics.Clear(QK_ColorOps::Clear);
    fDoc->SetCurrentStereoView(kStereoLeftEye);
    DrawLayers();

    // Still describes the target's pixels after the graphics moves to the other image, so the
    // merge can write into them and the graphics can be attached to them again.
    const QK_image left = *fGraphics.Image();
    MatchTargetSize(fRightEye, fGraphics);
    fGraphics.AttachToImage(fRightEye);
    fGraphics.BeginDraw();
    fGraphics.Clear(VexoGlobals::PlixViewMode == PLIX_VIEW_CAMERA ? fDoc->BackCol() : QK_ColorOps::Clear);
    fDoc->SetCurrentStereoView(kStereoRightEye);
    DrawLayers();

    // MatchTargetSize gave both images one size, so the same x and y are valid in each. A left
    // pixel of (200, 10, 10) and a right one of (90, 120, 130) become (200, 120, 130), fully
    // opaque.
    for (int y = 0; y < fRightEye.Height(); ++y) {
        Pixel32* out = left.Row32(y);
        const Pixel32* right = fRightEye.Row32(y);
        for (int x = 0; x < left.width; ++x) {
            out[x].a = 255;
            out[x].g = right[x].g;
            out[x].b = right[x].b;
        }
    }
    // What follows, from the tracing image to the overlay, is drawn once, on the target and
    // without an eye's shift.
    fDoc->SetCurrentStereoView(kStereoOff);
    fGraphics.AttachToImage(&left);
    fGraphics.BeginDraw();
}

void ViewPainter::DrawTracingImage() {
    // Built on first use and kept until SetTracingImage drops it.
    if (!fTracingLayer) {
        fTracingLayer = std::make_unique<ImageLayer>();
        fTracingLayer->SetImmuneToCamera(true);
        fTracingLayer->SetFadedMode(true);
        fTracingLayer->SetDoc(fDoc);
        fTracingLayer->SetSourceImage(fTracingPath);
        fTracingLayer->SetShape(-1, 2);  // As high as the frame, in the picture's own proportions.
    }
    // Images are drawn here even when the view's own quality leaves them out.
    const ScopedValue quality(VexoGlobals::QualityFlags, fQualityFlags | LDQ_IMAGES | LDQ_IMAGES_HQ);
    VexoLayerDrawMode mode{kDrawShapesOnly};
    VexoDrawStatus idle;
    fTracingLayer->DrawMe(fDoc, &fGraphics, fScratch, &mode, nullptr, &idle, nullptr);
}

/// Playback shows the story as it will be seen, without the marks of editing.
void ViewPainter::DrawEditingOverlay(const Request& request) {
    VexoLayer* selected = fDoc->SelLayer();
    // With no selection the tool's drawing is skipped too, not only the layers' overlays.
    if (!selected || request.fState == VexoDrawStatus::kPlaying)
        return;
    fGraphics.SetSmoothing(true);
    VexoLayerDrawMode mode{kDrawOverlay};
    for (const auto& layer : fDoc->Layers()) {
        // A selected layer inside a group shows its own overlay and that of its topmost ancestor.
        // When they are the same layer, the single test draws it once.
        if (layer.get() == selected || layer.get() == fDoc->SelLayerTopmostAncestor())
            layer->DrawMe(fDoc, &fGraphics, fScratch, &mode, selected, &fStatus, nullptr);
    }
    if (request.fDrawTool)
        request.fDrawTool();
    fGraphics.SetSmoothing(false);
}

void ViewPainter::DrawScreenMarks(const Request& request) {
    QK_Graphics& g = *fOverlay;
    const int scale = g.ViewPixelScaling();
    // The overlay works in points, and the last one is one less than the size: 800 by 600 pixels
    // at scale 2 give 0 to 399 and 0 to 299.
    const QK_Rect bounds(0, 0, g.Width() / scale - 1, g.Height() / scale - 1);

    rgb_color touchColor = VexoGlobals::SelCol;
    touchColor.a = kTouchOpacity;
    g.SetColor(touchColor);
    g.SetPenWidth(1);
    g.SetSmoothing(true);
    g.SetBezierTolerance(kTouchTolerance);
    for (const QK_Point& touch : request.fTouches)
        g.FillOval({touch.x - kTouchRadius, touch.y - kTouchRadius, touch.x + kTouchRadius, touch.y + kTouchRadius});
    g.SetSmoothing(false);

    if (request.fZoomBox)
        g.SelectionRect(*request.fZoomBox);
    if (VexoGlobals::MarkZero && fDoc->CurFrame() == 0)
        DrawBorder(g, bounds, kFrameZeroColor);
    // Comes after the frame-zero border, and so covers it where the two meet.
    if (request.fFocusFrame)
        DrawFocusFrame(bounds);
    if (VexoGlobals::ShowViewModeIndicator) {
        const bool presenting = PlixUtils::IsPageInPresentationMode(PlixUtils::ParentPage(fDoc->SelLayer()));
        if (const QK_image* caption = fModeIndicator->IndicatorDisplay(VexoGlobals::PlixViewMode, presenting))
            g.BlitAlpha(caption, 0, 0, false);
    }
}

void ViewPainter::DrawFocusFrame(QK_Rect bounds) {
    const QK_image* target = fOverlay->Image();
    // The shadow is written straight into the pixels, which takes a 32-bit image in memory. With
    // OpenGL or another depth, a drawn border stands in for it.
    if (target->Is32Bit() && !fOverlay->OpenGLMode())
        QK_ImageOps::InsetShadow(target, target->Bounds(), kFocusShadowWidth, kFocusShadowOpacity);
    else
        DrawBorder(*fOverlay, bounds,
                   QK_ColorOps::BlendColors(kFocusDarkening, VexoGlobals::BackCol, QK_ColorOps::Black));
}
