#pragma once

#include <memory>

#include "base/io/qk_path.h"
#include "engine/render/vexo_export_format.h"

class QK_BaseImage;
class QK_MovieWriter;
class QK_PsdWriter;
class QK_Raster3D;
class VexoDoc;
class VexoLayer;
class XGraphics;
class ModelCanvas;
struct QK_image;
struct VexoRenderStyle;

/// A working object that layers make on first use (with `std::make_shared`) and leave for the rest of the job. A copy
/// of the options starts without one, so threads never share it.
template <class T>
class JobScratch : public std::shared_ptr<T> {
public:
    JobScratch() = default;
    JobScratch(const JobScratch&) : std::shared_ptr<T>() {}
    JobScratch& operator=(const JobScratch&) { return *this = nullptr; }
    JobScratch& operator=(std::shared_ptr<T> object) {
        this->swap(object);
        return *this;
    }
};

/// One render job: what to render, how well, and where the frames go. Plain pointers are not owned.
struct VexoRenderOptions {
    /// The flatness of curves, in pixels.
    float BezierTolerance() const { return fFastRender ? 5.0f : 2.0f; }

    VexoDoc* fDoc = nullptr;
    VexoLayer* fLayer = nullptr;     ///< When set, only this layer is rendered.
    QK_BaseImage* fImage = nullptr;  ///< Receives each finished frame.
    /// A context that containers keep in step with their transforms. The render manager deletes it after the job.
    XGraphics* fAuxGraphics = nullptr;
    QK_BaseImage* fSupersampleImage = nullptr;  ///< For image and 3D layers; null turns supersampling off.

    // Quality
    bool fFastRender = false;  ///< Layers draw as in the edit view, with the flags below.
    int fQualityFlags = 0;     ///< The LDQ_ bits of a fast render, which take the place of the global ones.
    bool fAntialias = true;
    bool fShapeEffects = true;
    bool fLayerEffects = true;
    bool fVariableWidths = false;  ///< In a fast render, lines take each segment's own widths.
    bool fHalfSize = false;
    bool fHalfFrameRate = false;
    bool fFewerParticles = false;
    bool fExtraSmooth = false;  ///< Supersamples 4 times in place of 2.
    bool fNTSCSafe = false;
    bool fTransparentBackground = false;
    bool fKeepBackgroundForPNG = false;  ///< Otherwise PNG files always have a transparent background.
    bool fFilePerLayer = false;
    bool fMultithreaded = true;

    // Frames and output
    int fStartFrame = 0;
    int fEndFrame = 0;  ///< Inclusive.
    int fFrameStep = 1;
    int fJobStartFrame = 0;  ///< File numbers count from it at half frame rate.
    QK_Path fOutputPath;
    VexoExportFormat fExportFormat{kExportFormatImage, "JPEG"};
    QK_MovieWriter* fMovieWriter = nullptr;
    int fMovieQuality = 3;
    int fMovieDepth = 24;

    // Set by the render manager
    int fImageMargin = 0;  ///< Pixels by which layer images exceed the frame on each side.
    VexoRenderStyle* fRenderStyle = nullptr;
    QK_PsdWriter* fPsdWriter = nullptr;  ///< While a frame is written as a layered file.

    // Set by layers, around the passes of another
    bool fLinesOnly = false;
    bool fFillsOnly = false;
    bool fShadowPass = false;  ///< A layer is being rendered again, for its perspective shadow.
    /// While a layer renders into an image of its own, of the target's size, that its group lays over the target
    /// normally, as a panel does with its content: that target, what the image will show over. Otherwise null.
    const QK_image* fLaidOver = nullptr;
    JobScratch<QK_Raster3D> fRaster3D;
    /// Set by a job that fails where a picture does not read, rather than draw a placeholder for it: the first such
    /// picture's failure is then told here, and the render manager ends the job before the frame goes out.
    bool fUnreadablePicturesFail = false;
    QK_String fPictureFailure;
    /// Makes what 3D models draw into, for comparing renderers; null draws through fRaster3D.
    std::unique_ptr<ModelCanvas> (*fMakeModelCanvas)(QK_Raster3D& raster, const QK_image& target) = nullptr;
};
