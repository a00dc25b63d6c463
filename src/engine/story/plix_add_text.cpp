#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/story/media_target.h"
#include "engine/story/plix_utils.h"

#include <algorithm>

#include "engine/mesh/m_mesh.h"

namespace {

/// How much of its panel's width and height new text may take at most.
constexpr float kLargestShare = 0.9f;
/// The room kept between the text and the panel's edge, as a share of the panel's shorter side.
constexpr float kMarginShare = 0.03f;
/// Samples along each segment when the outline's extent is measured: a balloon's curves bulge past its points.
constexpr int kSamplesPerSegment = 16;

/// The box of everything the mesh draws, curves included, in its layer's coordinates.
QK_BBox DrawnBounds(const M_Mesh& mesh) {
    QK_BBox box;
    for (const auto& curve : mesh.Curves()) {
        for (int segment = 0; segment < curve->GetNumSegments(); ++segment) {
            for (int step = 0; step <= kSamplesPerSegment; ++step)
                box.AccumulatePoint(curve->PointOnSegment(segment, float(step) / kSamplesPerSegment, true));
        }
    }
    return box;
}

/// How far to move the span [low, high] to put it inside [min, max]; it is no wider.
float ShiftInto(float low, float high, float min, float max) {
    return low < min ? min - low : high > max ? max - high : 0;
}

}  // namespace

TextLayer* PlixUtils::AddTextLayer(VexoDoc* doc, const InsertTextParams* params) {
    // Unlike media, text also goes into a panel that is only a camera target.
    VexoLayer* panel = CurrentPanel(doc);
    const std::optional<MediaTarget> target = panel ? MediaTarget::InPanel(*doc, *panel)
                                              : doc ? MediaTarget::Find(*doc, true)
                                                    : std::nullopt;
    if (!target)
        return nullptr;

    auto made = std::make_unique<TextLayer>();
    TextLayer* layer = made.get();
    layer->SetDoc(doc);
    layer->SetTextParams(params);
    layer->SetName(layer->TextParams().fText);
    doc->PrepUndo(&target->fGroup);
    target->Add(std::move(made));

    doc->SetSelLayer(layer, false, true);
    layer->SetCurFrame(0);
    FitTextInPanel(layer);
    layer->SetCurFrame(doc->CurFrame());
    doc->SetDirty();
    return layer;
}

void PlixUtils::FitTextInPanel(VexoLayer* text) {
    VexoLayer* panel = text ? text->Parent() : nullptr;
    if (!text || text->LayerType() != LT_TEXT || !IsPanel(panel))
        return;
    auto& layer = *static_cast<TextLayer*>(text);
    layer.Bounds(0);  // builds the text's outlines
    const QK_BBox own = DrawnBounds(*layer.Mesh());
    QK_BBox room = PanelBounds(panel);
    if (own.IsEmpty() || room.IsEmpty())
        return;
    const float margin = kMarginShare * std::min(room.fMax.x - room.fMin.x, room.fMax.y - room.fMin.y);
    room.fMin += QK_Vector3(margin, margin, 0);
    room.fMax -= QK_Vector3(margin, margin, 0);
    // The panel's own coordinates are the text layer's parent's; neither turns in a new story.
    QK_Vector3 scale = layer.fScale.GetValue(0);
    const float width = (own.fMax.x - own.fMin.x) * scale.x;
    const float height = (own.fMax.y - own.fMin.y) * scale.y;
    const float shrink = std::min({1.0f, kLargestShare * (room.fMax.x - room.fMin.x) / std::max(width, 1e-6f),
                                   kLargestShare * (room.fMax.y - room.fMin.y) / std::max(height, 1e-6f)});
    scale = scale * shrink;
    layer.fScale.SetValue(0, scale);
    QK_Vector3 at = layer.fTranslation.GetValue(0);
    at.x += ShiftInto(at.x + own.fMin.x * scale.x, at.x + own.fMax.x * scale.x, room.fMin.x, room.fMax.x);
    at.y += ShiftInto(at.y + own.fMin.y * scale.y, at.y + own.fMax.y * scale.y, room.fMin.y, room.fMax.y);
    layer.fTranslation.SetValue(0, at);
    layer.SetCurFrame(0);
}
