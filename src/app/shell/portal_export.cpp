#include "app/shell/portal_export.h"

#include <algorithm>
#include <cmath>

#include "app/shell/web_export.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/render/vexo_render_mgr.h"
#include "gfx/image/qk_base_image.h"
#include "media/image/qk_image_io.h"

namespace {

constexpr int kThumbnailWidth = 1200;
constexpr int kThumbnailQuality = 95;
/// Pixels: the longest side that a JPEG file may have.
constexpr int kLargestJpegSide = 65500;

}  // namespace

std::unique_ptr<QK_Error> ExportForPortal(VexoDoc& doc, const char* folder) {
    ExportHTMLOptions options;
    options.fFullScreen = true;
    options.fExportForPortal = true;
    options.fExportFolder = folder;
    return ExportDocumentToHTML(doc, options, false);
}

void WritePortalThumbnail(VexoDoc& doc, const char* path, int frame) {
    const float aspect = doc.AspectRatio();
    const float fullHeight = float(kThumbnailWidth) / aspect;
    int width = kThumbnailWidth;
    // A story so wide that its thumbnail would be less than a pixel high still gets one row.
    int height = std::max(1, int(std::min(fullHeight, float(kLargestJpegSide))));
    if (fullHeight > float(kLargestJpegSide))
        width = std::max(1, int(std::lround(float(kLargestJpegSide) * aspect)));
    QK_BaseImage image(width, height, 32);
    if (!image.IsValid())
        return;
    image.Clear(doc.BackCol());
    // A still for the portal's list: smooth edges, but neither effects nor supersampling, which would cost more than
    // the picture shows at its size.
    VexoRenderOptions options;
    VexoRenderMgr::InitRenderOptions(&options);
    options.fDoc = &doc;
    options.fRenderStyle = doc.GlobalRenderStyle();
    options.fImage = &image;
    options.fStartFrame = options.fEndFrame = frame;
    options.fAntialias = true;
    options.fShapeEffects = false;
    options.fLayerEffects = false;
    options.fExtraSmooth = false;
    options.fSupersampleImage = nullptr;
    VexoRenderMgr manager;
    manager.SetOptions(&options);
    while (manager.Tick()) {
    }
    if (!manager.Failed())
        QK_ImageIo::SaveImage(path, &image, QK_ImageIo::Format_JPEG, kThumbnailQuality);
}
