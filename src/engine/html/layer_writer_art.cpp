#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "base/io/qk_io_stream.h"
#include "base/text/app_strings.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/html/layer_writer.h"
#include "engine/layer/base/layer_codes.h"
#include "engine/layer/text/text_layer.h"
#include "engine/layer/vector/held_bone_pose.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_point.h"
#include "engine/mesh/m_shape.h"
#include "engine/skeleton/skeleton.h"
#include "engine/story/plix_utils.h"
#include "gfx/image/qk_image_ops.h"

namespace {

constexpr int kOvalPoints = 36;

// Limits of a picture's longer side, in pixels.
constexpr int kSmallestVectorSide = 16;
constexpr int kLargestVectorSide = 512;
constexpr int kSmallestTextSide = 32;
constexpr int kLargestTextSide = 1024;
/// A text of more pixels also gets a copy of this many.
constexpr float kSmallTextPixels = 65536;

QK_String ImagesFolder() {
    return AppString("/Layers/TextLayer/Images=images");
}

std::vector<QK_Vector2> OutlinePoints(const M_Mesh& mesh) {
    std::vector<QK_Vector2> points;
    if (PlixUtils::IsMeshOvalShaped(&mesh)) {
        for (int step = 0; step < kOvalPoints; ++step)
            points.push_back(mesh.GetCurve(0)->GetPercentLocation(float(step) / kOvalPoints, false));
        return points;
    }
    const M_Shape& shape = *mesh.GetShape(0);
    for (const ShapeEdge& edge : shape.Edges()) {
        if (const M_Curve* curve = shape.CurveOf(edge)) {
            QK_Vector2 controls[4];
            curve->GetControlPoints(edge.segment, controls, false);
            points.push_back(controls[0]);
        }
    }
    return points;
}

/// The cubic Bezier controls of each edge that the shape's fill follows, in the order in which it follows them.
std::vector<BezierControls> FilledEdges(const M_Shape& shape) {
    std::vector<BezierControls> edges;
    for (const ShapeEdge& edge : shape.Edges()) {
        const M_Curve* curve = shape.CurveOf(edge);
        if (curve && !edge.IsDeadEnd() && !curve->IsSegmentDeadEnd(edge.segment))
            edges.push_back(curve->ControlPoints(edge.segment, true));
    }
    return edges;
}

/// Writes the edges as a JSON array of their controls.
void WriteEdges(QK_IoStream& stream, std::span<const BezierControls> edges) {
    stream.Write('[');
    const char* separator = "";
    for (const BezierControls& edge : edges) {
        stream.Write(std::exchange(separator, ","));
        stream.Write('[');
        for (size_t index = 0; index < edge.size(); ++index) {
            if (index > 0)
                stream.Write(',');
            stream.JSONWriteValue(edge[index]);
        }
        stream.Write(']');
    }
    stream.Write(']');
}

/// The fill of each shape, as its edges from `center`, when every shape that shows has a fill; none otherwise, as a
/// line without a fill can be clicked where no fill lies.
std::vector<std::vector<BezierControls>> FilledShapes(const M_Mesh& mesh, QK_Vector2 center) {
    std::vector<std::vector<BezierControls>> shapes;
    for (int id = 0; id < mesh.GetNumShapes(); ++id) {
        const M_Shape& shape = *mesh.GetShape(id);
        if (shape.fHidden)
            continue;
        if (!shape.fHasFill)
            return {};
        std::vector<BezierControls> edges = FilledEdges(shape);
        for (BezierControls& edge : edges) {
            for (QK_Vector2& point : edge)
                point -= center;
        }
        if (!edges.empty())
            shapes.push_back(std::move(edges));
    }
    return shapes;
}

/// True when the layer has anything to show. A picture from before may have outlived an edit, so it is never used.
bool RenderAfresh(VexoLayer& layer, int smallestSide, int largestSide, int docFrame) {
    layer.FreeCachedImage();
    layer.fCachedImageOffset = {};
    layer.fCachedImageWidth = layer.fCachedImageHeight = 0;
    if (!layer.Doc())
        return false;
    // The player shows and hides the picture, so it must not be blank because the layer is hidden just now.
    const ScopedValue shown(layer.fVisibility, AnimBool(true));
    // The picture is drawn apart from the bone layer, and the player moves it as a whole, not point by point: the
    // bones pose it as they stand at the frame.
    const DocumentAtFrame atFrame(layer, docFrame);
    const HeldBonePose posed(layer, docFrame);
    return layer.CacheLayerImage(docFrame, smallestSide, largestSide, true) == kResultOk;
}

bool RenderAfresh(VexoLayer& layer, int smallestSide, int largestSide) {
    return layer.Doc() && RenderAfresh(layer, smallestSide, largestSide, layer.Doc()->CurFrame());
}

/// The document's frames at which the colours of the layer's shapes change, in order: a shape drawn after the
/// layer's first frame is transparent until the frame it was drawn at.
std::vector<int> ShapeColorFrames(const VexoLayer& layer) {
    std::vector<int> frames;
    const int offset = layer.TotalTimingOffset();
    for (const auto& shape : layer.VectorMesh()->Shapes()) {
        for (const AnimColor* channel : {&shape->fMyStyle.fFillCol, &shape->fMyStyle.fLineCol}) {
            for (int id = 0; id < channel->CountKeys(); ++id)
                frames.push_back(channel->GetKeyWhen(id) - offset);
        }
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

bool HasKeyedShapes(const M_Mesh& mesh) {
    return std::ranges::any_of(mesh.Shapes(), [](const auto& shape) {
        return shape->fMyStyle.fFillCol.CountKeys() > 1 || shape->fMyStyle.fLineCol.CountKeys() > 1;
    });
}

/// Whether bones that move bend the art, rather than carry the layer whole, as the player can.
bool BendsWithMovingBones(const VexoLayer& layer) {
    const M_Skeleton* skeleton = layer.ControllingSkeleton();
    if (!skeleton || layer.LayerParentBone() != kNoParentBone)
        return false;
    const auto isBound = [](const auto& point) { return point->fParent != M_Point::kNoBone; };
    if (!std::ranges::any_of(layer.VectorMesh()->Points(), isBound))
        return false;
    for (const auto [id, bone] : skeleton->Bones()) {
        for (const AnimChannel* channel : bone.Channels()) {
            if (channel->CountKeys() > 1)
                return true;
        }
    }
    return false;
}

/// Whether a group's physics moves the layer by a body of its own, of which the player knows nothing.
bool MovesWithABody(VexoLayer& layer) {
    return !layer.fPhysicsOptions.fStaticBody && layer.IsPhysicsInEffect(-1);
}

/// The player shows vector art as one picture, which neither its points nor the bones that bend it move, and it has
/// no physics.
bool LosesAnimationInThePlayer(VexoLayer& layer) {
    return static_cast<MeshLayer&>(layer).HasAnimatedArt() || HasKeyedShapes(*layer.VectorMesh()) ||
           BendsWithMovingBones(layer) || MovesWithABody(layer);
}

/// Renders the vector art as it is at the current frame or, when nothing of it shows there, at the first frame
/// where something does, so that art drawn after the first frame does not leave a blank picture. Gives the document's
/// frame that the picture shows, or none when it could not be drawn.
std::optional<int> RenderVisibleArt(VexoLayer& layer) {
    if (!RenderAfresh(layer, kSmallestVectorSide, kLargestVectorSide))
        return std::nullopt;
    const int current = layer.Doc()->CurFrame();
    if (!QK_ImageOps::IsImageTransparent(layer.fCachedImage))
        return current;
    for (const int frame : ShapeColorFrames(layer)) {
        if (frame != current && RenderAfresh(layer, kSmallestVectorSide, kLargestVectorSide, frame) &&
            !QK_ImageOps::IsImageTransparent(layer.fCachedImage))
            return frame;
    }
    if (!RenderAfresh(layer, kSmallestVectorSide, kLargestVectorSide))
        return std::nullopt;
    return current;
}

}  // namespace

void LayerWriter::WritePanelOutline(VexoLayer& layer) {
    const M_Shape& shape = *layer.VectorMesh()->GetShape(0);
    BeginObject("MeshLayer", layer);
    fStream.JSONWrite("hasFill", shape.fHasFill, true);
    fStream.JSONWrite("hasOutline", shape.fHasOutline, true);
    const rgb_color fill = shape.fMyStyle.fFillCol.GetValue(0);
    const rgb_color line = shape.fMyStyle.fLineCol.GetValue(0);
    fStream.JSONWrite("fillColor", fill, true);
    fStream.JSONWrite("lineColor", line, true);
    fStream.JSONWrite("lineWidth", shape.fMyStyle.fLineWidth, true);
    // The colours leave their alpha out, without which a faint panel, and what its fill lets show of its content, would
    // be solid.
    fStream.JSONWrite("fillOpacity", float(fill.a) / 255, true);
    fStream.JSONWrite("lineOpacity", float(line.a) / 255, true);
    fStream.Write("\"points\":[");
    const char* separator = "";
    for (const QK_Vector2& point : OutlinePoints(*layer.VectorMesh())) {
        fStream.Write(std::exchange(separator, ","));
        fStream.JSONWriteValue(point);
    }
    // The points alone lose the curves of the edges, which a player that knows this member draws from it instead.
    fStream.Write("],\"edges\":");
    WriteEdges(fStream, FilledEdges(shape));
    fStream.Write('}');
}

void LayerWriter::WriteVectorPicture(VexoLayer& layer) {
    if (auto* still = static_cast<QK_StringList*>(fOptions.GetPtr("stillLayers"));
        still && LosesAnimationInThePlayer(layer))
        still->AddIfUnique(layer.Name());
    QK_String name = "vector" + std::to_string(NextNumber("vectorID"));
    const std::optional<int> pictured = RenderVisibleArt(layer);
    const bool drawn = pictured.has_value();
    if (drawn && fStream.IsDiskFile()) {
        const QK_Path path = NewFile(ImagesFolder(), name + ".png");
        SaveExportedPicture(layer.fCachedImage, path, fStream);
        name = path.Name();
    }
    // The player would take clicks anywhere on the picture, in a shape's holes and between its parts too, and, where
    // the art makes its group's mask, take the mask for open or shut there when it asks what of the group is clicked.
    // A model's picture shows other than the flat fills, and a script of the layer's own may change the shapes as it
    // draws.
    const bool takesClicks = *layer.Metadata()->GetString("html_export_click_action") != '\0';
    const bool makesMask = layer.MaskingMode() != MM_MASKED && layer.MaskingMode() != MM_NOTMASKED;
    std::vector<std::vector<BezierControls>> clickShapes;
    if (drawn && (takesClicks || makesMask) && !layer.Is3DType() && *layer.LayerScript() == '\0') {
        // As the picture shows the art: at the frame it was taken, which may lie after the page's first.
        const DocumentAtFrame atPicture(layer, *pictured);
        const HeldBonePose posed(layer, *pictured);
        clickShapes = FilledShapes(*layer.VectorMesh(), layer.fCachedImageOffset);
    }

    // The player centres a picture on its layer, so the layer is moved to where the art's centre is.
    const QK_Vector2 center = layer.fCachedImageOffset;
    const auto drawAt = [&layer](int frame) -> std::optional<QK_Vector2> {
        if (!RenderAfresh(layer, kSmallestVectorSide, kLargestVectorSide, frame))
            return std::nullopt;
        return layer.fCachedImageOffset;
    };
    const std::vector<FramePicture> frames = WriteFramePictures(layer, drawAt, center);
    const ScopedValue translation(layer.fTranslation, AnimVec3(layer.fTranslation));
    const ScopeGuard restoreOrigin([&layer, origin = layer.Origin()] { layer.SetOrigin(origin); });
    for (int id = 0; id < layer.fTranslation.CountKeys(); ++id)
        layer.fTranslation.SetValueByID(id, layer.fTranslation.GetValueByID(id) + QK_Vector3(center));
    layer.SetOrigin(layer.Origin() - center);
    WriteCachedPicture(layer, name, frames, [&] {
        if (clickShapes.empty())
            return;
        fStream.JSONWriteKey("clickShapes");
        fStream.Write('[');
        const char* separator = "";
        for (const std::vector<BezierControls>& edges : clickShapes) {
            fStream.Write(std::exchange(separator, ","));
            WriteEdges(fStream, edges);
        }
        fStream.Write(']');
        fStream.JSONContinue();
    });
}

void LayerWriter::WriteText(TextLayer& layer) {
    QK_String name = "text" + std::to_string(NextNumber("textID"));
    const bool preview = fOptions.GetBool("preview");
    if (RenderAfresh(layer, kSmallestTextSide, kLargestTextSide) && fStream.IsDiskFile()) {
        const bool replaces = preview && layer.fExportImagePath.FileExists();
        constexpr const char* kSmallCopy[] = {"_small"};
        const QK_Path path = replaces ? layer.fExportImagePath : NewFile(ImagesFolder(), name + ".png", kSmallCopy);
        const QK_BaseImage& picture = layer.fCachedImage;
        SaveExportedPicture(picture, path, fStream);
        const float scale = std::sqrt(kSmallTextPixels / float(picture.Width() * picture.Height()));
        const int smallSide = RoundToInt(scale * float(std::max(picture.Width(), picture.Height())));
        if (scale < 1 && RenderAfresh(layer, kSmallestTextSide, smallSide))
            SaveExportedPicture(picture, PictureVariant(path, kSmallCopy[0]), fStream);
        layer.fExportImagePath = preview ? path : QK_Path();
        name = path.Name();
    }
    const auto drawAt = [&layer](int frame) -> std::optional<QK_Vector2> {
        if (!RenderAfresh(layer, kSmallestTextSide, kLargestTextSide, frame))
            return std::nullopt;
        return QK_Vector2();
    };
    WriteCachedPicture(layer, name, WriteFramePictures(layer, drawAt, {}));
}

void LayerWriter::WriteCachedPicture(VexoLayer& layer, const QK_String& fileName, std::span<const FramePicture> frames,
                                     const std::function<void()>& moreMembers) {
    BeginObject("ImageLayer", layer);
    fStream.JSONWrite("imgSrc", (ImagesFolder() + "/" + fileName).URLEncode().Buffer(), true);
    WriteFramePictureList(frames);
    if (moreMembers)
        moreMembers();
    fStream.JSONWrite("width", layer.fCachedImageWidth, true);
    fStream.JSONWrite("height", layer.fCachedImageHeight, false);
    fStream.Write('}');
    layer.FreeCachedImage();
}
