/*
 * Fits a word balloon around a text in two steps, between which the caller adds the text's own
 * points to the mesh. The first step opens the style's document, mixes its poses into frame 0,
 * mirrors the drawing, takes the marked region out of it, restyles it and copies it into the
 * caller's mesh through a memory stream. The second scales the balloon's points until the region
 * holds the text, and moves the text to the region's centre. The caller must count the mesh's
 * points between the steps, since that count alone tells balloon from text.
 */
#include "engine/layer/text/qk_word_balloon.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "base/io/qk_mem_stream.h"
#include "base/text/qk_string_list.h"
#include "base/util/scope_guard.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/engine_host.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/cleanup_pause.h"
#include "engine/vexo_globals.h"

namespace {

constexpr const char* kBalloonsFolder = "Word Balloons";
/// Far beyond any key of a balloon.
constexpr int kScratchFrame = 10000;

/// A balloon file may hold a text layer that asks for that very balloon.
thread_local bool gReadingBalloon = false;

using Points = std::span<const M_Mesh::PointList::value_type>;

// Takes in the current positions of the points alone, not the curves between them or the width of
// their lines.
QK_BBox BoxOf(Points points) {
    QK_BBox box;
    for (const auto& point : points)
        box.AccumulatePoint(QK_Vector3(point->fPos));
    return box;
}

QK_Vector2 Scaled(QK_Vector2 point, QK_Vector2 center, QK_Vector2 scale) {
    return {center.x + (point.x - center.x) * scale.x, center.y + (point.y - center.y) * scale.y};
}

void Flip(M_Mesh& mesh, bool horizontally, bool vertically) {
    if (!horizontally && !vertically)
        return;
    const QK_Vector2 center = BoxOf(mesh.Points()).Center2D();
    for (const auto& point : mesh.Points()) {
        // With the centre at x = 10, a point at x = 13 goes to 7. The new position is also keyed
        // at frame 0, so that both agree.
        point->fPos = Scaled(point->fPos, center, {horizontally ? -1.0f : 1.0f, vertically ? -1.0f : 1.0f});
        point->fAnimPos.SetValue(0, point->fPos);
    }
}

/// Removes the points that mark the region from the drawing.
std::optional<QK_BBox> TakeTextRegion(M_Mesh& mesh) {
    const auto group = std::ranges::find_if(
        mesh.Groups(), [](const auto& candidate) { return candidate->fName == QK_WordBalloon::kTextRegionGroup; });
    if (group == mesh.Groups().end() || (*group)->GetNumPoints() < 2)
        return std::nullopt;

    QK_BBox region;
    // Held as pointers, since deleting one point may change the ids of others; each id is looked
    // up anew just before its deletion.
    std::vector<const M_Point*> marks;
    for (const int id : (*group)->PointIDs()) {
        marks.push_back(mesh.GetPoint(id));
        region.AccumulatePoint(QK_Vector3(marks.back()->fPos));
    }
    const CleanupPause pause(mesh);
    mesh.DeleteGroup(QK_WordBalloon::kTextRegionGroup);
    for (const M_Point* mark : marks) {
        if (const int id = mesh.GetPointID(mark); id >= 0)
            mesh.DeletePoint(id);
    }
    return region;
}

void Restyle(M_Mesh& mesh, const InsertTextParams& params) {
    for (const auto& shape : mesh.Shapes()) {
        if (params.fBalloonFill)
            shape->fMyStyle.fFillCol.SetValue(0, params.fBalloonFillCol);
        if (params.fBalloonStroke)
            shape->fMyStyle.fLineCol.SetValue(0, params.fBalloonLineCol);
        // Unlike the two colours, the width has no switch and replaces the drawing's own in every
        // case.
        shape->fMyStyle.fLineWidth = params.fBalloonLineWidth;
    }
}

/// An axis along which the region has no size keeps its scale.
QK_Vector2 ScaleToHold(QK_Vector3 text, QK_Vector3 region, bool proportional) {
    // A text of 200 by 50 in a region of 100 by 100 needs 2 and 0.5; in proportion, both axes take
    // 2. An axis without size counts as 0 here, so it never decides the larger one.
    const QK_Vector2 needed(region.x > 0 ? text.x / region.x : 0, region.y > 0 ? text.y / region.y : 0);
    const float larger = std::max(needed.x, needed.y);
    return {region.x <= 0 ? 1 : proportional ? larger : needed.x, region.y <= 0 ? 1 : proportional ? larger : needed.y};
}

}  // namespace

QK_Path QK_WordBalloon::BalloonsDir(bool builtIn) {
    if (builtIn)
        return EngineHost::Current().SupportFolder(kBalloonsFolder);
    return VexoGlobals::EditableFilesDir.IsEmpty() ? QK_Path() : VexoGlobals::EditableFilesDir.Child(kBalloonsFolder);
}

QK_Path QK_WordBalloon::PathToBalloonFile(const char* style) {
    if (!style || std::strpbrk(style, "/\\"))
        return {};
    for (const bool builtIn : {false, true}) {
        const QK_Path folder = BalloonsDir(builtIn);
        if (QK_Path path = folder.Child(QK_String(style) + "." + kExtension); !folder.IsEmpty() && path.FileExists())
            return path;
    }
    return {};
}

// The first pair with the name wins. With five tokens, the pairs at 0 and 2 are read and the fifth
// token is left alone.
int QK_WordBalloon::ValueFromBalloonPoseString(const char* name, const QK_String& poses) {
    if (!name || !*name)
        return 0;
    const QK_StringList tokens = poses.Split("\t");
    // What follows the last tab is no token.
    for (int index = 0; index + 2 < tokens.Count(); index += 2) {
        if (std::strcmp(tokens[index], name) == 0)
            return QK_String(tokens[index + 1]).AsInt();
    }
    return 0;
}

void QK_WordBalloon::ApplyPoseSettings(const QK_String& poses, VexoLayer* layer) {
    std::vector<QK_String> names;
    std::vector<float> weights;
    for (int index = 0; layer && index < layer->CountPoses(); ++index) {
        if (const int percent = ValueFromBalloonPoseString(layer->PoseName(index), poses); percent != 0) {
            names.emplace_back(layer->PoseName(index));
            weights.push_back(float(percent) / 100);
        }
    }
    if (names.empty())
        return;
    // The mix is built on the scratch frame and then copied, so frame 0 is not written while the
    // poses are being blended.
    layer->BlendPoses(kScratchFrame, true, int(names.size()), names.data(), weights.data());
    layer->CopyFrame(kScratchFrame, 0, true);
    layer->DeleteFrame(kScratchFrame, true);
}

bool QK_WordBalloon::CreateBalloon(const InsertTextParams& params, M_Mesh* mesh, QK_BBox& region, const char* docPath) {
    region.Clear();
    if (!mesh || params.fBalloonStyle.IsEmpty() || gReadingBalloon)
        return false;
    const ScopedValue reading(gReadingBalloon, true);
    const QK_Path path = PathToBalloonFile(params.fBalloonStyle);
    const std::unique_ptr<VexoDoc> balloon = path.IsEmpty() ? nullptr : OpenDocument(path);
    M_Mesh* drawing = balloon && balloon->CountLayers() > 0 ? balloon->Layer(0)->VectorMesh() : nullptr;
    if (!drawing)
        return false;

    ApplyPoseSettings(params.fBalloonPoses, balloon->Layer(0));
    balloon->Layer(0)->SetCurFrame(0);
    // Comes after the poses and the frame are set, since it reads current positions, and before
    // the region is taken, so that the region is mirrored along with the drawing.
    Flip(*drawing, params.fBalloonFlipH, params.fBalloonFlipV);
    const std::optional<QK_BBox> marked = TakeTextRegion(*drawing);
    if (!marked)
        return false;
    region = *marked;
    Restyle(*drawing, params);

    QK_MemStream stream;
    OpenForCopying(stream, nullptr);
    drawing->Save(&stream, docPath);
    stream.Rewind();
    return mesh->Load(&stream, false, docPath);
}

void QK_WordBalloon::AdjustMeshForText(const InsertTextParams& params, M_Mesh* mesh, int balloonPoints,
                                       QK_BBox& region) {
    // A count equal to the mesh's means that no text was added, so there is nothing to fit.
    if (!mesh || balloonPoints < 0 || balloonPoints >= mesh->GetNumPoints())
        return;
    const Points balloon = Points(mesh->Points()).first(balloonPoints);
    const Points text = Points(mesh->Points()).subspan(balloonPoints);

    const QK_BBox textBox = BoxOf(text);
    const QK_Vector2 center = region.Center2D();
    const QK_Vector2 scale = ScaleToHold(textBox.Extent(), region.Extent(), params.fBalloonSizeProportional);
    // With the centre at x = 50, a scale of 2 and a size of 120 percent, a point at x = 80 goes to
    // 50 + 30 * 2.4 = 122.
    for (const auto& point : balloon)
        point->fPos = Scaled(point->fPos, center, scale * (float(params.fBalloonSize) / 100));
    // The text is only moved, never scaled, so it keeps its size; its box was measured before any
    // point moved.
    for (const auto& point : text)
        point->fPos += center - textBox.Center2D();
    region.fMin = QK_Vector3(Scaled(region.fMin.XY(), center, scale));
    region.fMax = QK_Vector3(Scaled(region.fMax.XY(), center, scale));
}
