#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "base/io/qk_path.h"
#include "engine/layer/base/draw_mode.h"
#include "gfx/image/qk_base_image.h"

class ImageLayer;
class ModeIndicator;
class QK_Graphics;
class QK_Graphics_OpenGL_Fixed;
class VexoDoc;
class XGraphics;

/// Paints one picture of an edit view: the layers, and all that lies over them. It needs no window.
class ViewPainter {
public:
    /// What the view knows about the moment.
    struct Request {
        bool fOpenGL = false;  ///< A context is current.
        bool fFocusFrame = false;
        int fState = VexoDrawStatus::kIdle;
        std::optional<QK_Rect> fZoomBox;
        std::span<const QK_Point> fTouches;
        std::function<void()> fDrawTool;
    };

    /// `doc` may be null. The graphics has the target and the view transform.
    ViewPainter(VexoDoc* doc, XGraphics& graphics);
    ~ViewPainter();

    /// Sets VexoGlobals::OpenGLDrawingFailed when the picture holds something that OpenGL cannot show. Gives what the
    /// drawing threw, as when memory ran out, or null; a picture that threw is left as the plain background, since
    /// what it had drawn so far is only part of it.
    std::exception_ptr Paint(const Request& request);
    void DrawLayers();

    /// It is loaded when it is next drawn.
    void SetTracingImage(const char* path);
    bool HasTracingImage() const;
    bool IsStereoPossible() const;

    int fQualityFlags;
    bool fTracingOn = false;
    bool fStereoOn = false;

private:
    void DrawPicture(const Request& request);
    void DrawDocument(const Request& request);
    void DrawAnaglyph();
    void DrawTracingImage();
    void DrawEditingOverlay(const Request& request);
    void DrawScreenMarks(const Request& request);
    void DrawFocusFrame(QK_Rect bounds);

    VexoDoc* fDoc;
    XGraphics& fGraphics;
    std::unique_ptr<QK_Graphics_OpenGL_Fixed> fOverlay;  ///< On the same target, in points.
    VexoDrawStatus fStatus;
    QK_BaseImage fScratch;
    QK_BaseImage fRightEye;
    QK_Path fTracingPath;
    std::unique_ptr<ImageLayer> fTracingLayer;
    std::unique_ptr<ModeIndicator> fModeIndicator;
};

/// Draws the visible layers from the back to the front, as the edit view does, by VexoGlobals::QualityFlags.
void DrawDocumentLayers(VexoDoc& doc, XGraphics& graphics, const QK_image* scratch, VexoDrawStatus& status);
/// Gives `image` the size of the graphics' target, at 32 bits. Pixels of the right size are kept.
void MatchTargetSize(QK_BaseImage& image, const QK_Graphics& graphics);
