#include "engine/outline/outline_import.h"

#include <algorithm>

#include "base/io/qk_file_stream.h"
#include "base/math/qk_bbox.h"
#include "base/result_codes.h"
#include "base/text/app_strings.h"
#include "engine/document/document_stream.h"
#include "engine/engine_host.h"
#include "engine/mesh/m_mesh.h"

namespace {

/// Centres the points and scales them to 2 units; the drawing's frame, when there is one, follows them. Returns the
/// larger side that they had. With `byFrame` and a frame, the frame is what becomes 2 units, so that a point of the
/// file far beyond it does not squeeze what it shows below a float's precision: with a path reaching 1e9 the drawing
/// came out empty, and with a corner at 1e6 it was skewed across a fifth of its height.
float Normalize(M_Mesh& mesh, QK_BBox& frame, bool byFrame) {
    QK_BBox box;
    for (const auto& point : mesh.Points())
        box.AccumulatePoint(point->fPos);
    if (byFrame && !frame.IsUnset())
        box = frame;
    const float extent = box.MaxDimension2D();
    const float scale = extent > kEpsilon ? 2 / extent : 1;
    for (const auto& point : mesh.Points()) {
        point->fSelected = false;
        point->fPos = (point->fPos - box.Center2D()) * scale;
        point->SetPos(point->fPos, 0);
    }
    if (!frame.IsUnset()) {
        const QK_Vector2 corners[] = {(frame.fMin.XY() - box.Center2D()) * scale,
                                      (frame.fMax.XY() - box.Center2D()) * scale};
        frame.Clear();
        for (const QK_Vector2& corner : corners)
            frame.AccumulatePoint(corner);
    }
    return extent;
}

void ScaleOutlines(M_Mesh& mesh, float factor) {
    for (const auto& shape : mesh.Shapes()) {
        if (shape->fHasOutline)
            shape->fMyStyle.fLineWidth *= factor;
    }
}

OutlineImportResult GiveUp(OutlineImportResult result, const OutlineProgress& progress) {
    if (progress)
        progress(true, result == OutlineImportResult::NotOpened ? 0 : 1);
    return result;
}

}  // namespace

OutlineImportResult ImportOutlineFile(M_Mesh& mesh, OutlineFormat format, const char* path, int docHeight,
                                      const OutlineImportOptions& options) {
    QK_FileStream stream;
    if (stream.Open(path, true) != kResultOk) {
        if (options.reason)
            *options.reason = UnopenedFileReason(QK_Path(path));
        return GiveUp(OutlineImportResult::NotOpened, options.progress);
    }

    const int pointsBefore = mesh.GetNumPoints();
    const int shapesBefore = mesh.GetNumShapes();
    const bool isSvg = format == OutlineFormat::SVG;
    const auto read = isSvg ? &TextObj::ImportSVG : &TextObj::ImportIllustrator;
    TextObj builder(&mesh, 0, 1);
    (builder.*read)(stream, docHeight, options.limitSubdivision, options.progress, options.noPointLimit);
    if (stream.HasError()) {
        if (options.reason)
            *options.reason = stream.ErrorMessage();
        return GiveUp(OutlineImportResult::Unreadable, options.progress);
    }
    QK_BBox frame = builder.DrawingFrame();
    if (mesh.GetNumPoints() == (isSvg ? 0 : pointsBefore))
        return GiveUp(OutlineImportResult::NoArt, options.progress);

    for (int shapeID = shapesBefore; options.fillColor && shapeID < mesh.GetNumShapes(); ++shapeID)
        mesh.GetShape(shapeID)->fMyStyle.fFillCol.SetValue(0, *options.fillColor);
    if (options.normalize) {
        // A width is a fraction of the frame's height, which is 2 units: it shrinks with the points, by 2 / extent,
        // from the file's units, which the reader divided by the document's height.
        const float extent = Normalize(mesh, frame, options.drawingFrame != nullptr);
        if (isSvg && extent > kEpsilon)
            ScaleOutlines(mesh, static_cast<float>(docHeight) / extent);
    }
    if (options.drawingFrame)
        *options.drawingFrame = frame;
    return OutlineImportResult::Imported;
}

std::string ShownFault(std::string fault) {
    std::ranges::replace_if(
        fault, [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
    return fault;
}

void WarnOfTooManyPoints() {
    EngineAlert alert;
    alert.fLines[0] = AppString("/File/ImportIllustrator/TooBig1=There are too many curves and points in this file.");
    alert.fLines[1] = AppString("/File/ImportIllustrator/TooBig2=Only part of the file has been imported.");
    alert.fLines[2] = AppString(
        "/File/ImportIllustrator/TooBig3=Consider converting this file to a PNG image and import that instead.");
    alert.fButtons[0] = AppString("/Strings/OK=OK");
    EngineHost::Current().Alert(alert);
}
