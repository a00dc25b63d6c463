#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/story/media_target.h"
#include "engine/story/plix_utils.h"

#include <algorithm>
#include <cmath>

#include "engine/mesh/m_mesh.h"

namespace {

/// How much of its panel's width and height new text may take at most.
constexpr float kLargestShare = 0.9f;
/// A balloon takes less, so that it leaves room for the art that speaks.
constexpr float kLargestBalloonShare = 0.5f;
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

/// The text's drawn box and the room that its panel gives it, in the panel's coordinates; empty boxes when the
/// text is in no panel.
struct TextRoom {
    QK_BBox own;
    QK_BBox room;
    float share = kLargestShare;

    explicit TextRoom(TextLayer& layer) {
        if (!layer.TextParams().fBalloonStyle.IsEmpty())
            share = kLargestBalloonShare;
        VexoLayer* panel = layer.Parent();
        if (!PlixUtils::IsPanel(panel))
            return;
        layer.Bounds(0);  // builds the text's outlines
        own = DrawnBounds(*layer.Mesh());
        room = PlixUtils::PanelBounds(panel);
        if (own.IsEmpty() || room.IsEmpty())
            return;
        const float margin = kMarginShare * std::min(room.fMax.x - room.fMin.x, room.fMax.y - room.fMin.y);
        room.fMin += QK_Vector3(margin, margin, 0);
        room.fMax -= QK_Vector3(margin, margin, 0);
    }

    bool IsEmpty() const { return own.IsEmpty() || room.IsEmpty(); }

    /// What the scale must be multiplied by for the text to take at most its share of the room; at most 1.
    float Shrink(QK_Vector3 scale) const {
        const float width = (own.fMax.x - own.fMin.x) * std::abs(scale.x);
        const float height = (own.fMax.y - own.fMin.y) * std::abs(scale.y);
        return std::min({1.0f, share * (room.fMax.x - room.fMin.x) / std::max(width, 1e-6f),
                         share * (room.fMax.y - room.fMin.y) / std::max(height, 1e-6f)});
    }
};

/// Within this of the largest share, a text counts as shrunk to its panel.
constexpr float kShrunkTolerance = 0.01f;

}  // namespace

namespace {

std::optional<MediaTarget> TextTarget(VexoDoc* doc) {
    // Unlike media, text also goes into a panel that is only a camera target.
    VexoLayer* panel = PlixUtils::CurrentPanel(doc);
    return panel ? MediaTarget::InPanel(*doc, *panel) : doc ? MediaTarget::Find(*doc, true) : std::nullopt;
}

}  // namespace

VexoLayer* PlixUtils::TextLayerGroup(VexoDoc* doc) {
    const std::optional<MediaTarget> target = TextTarget(doc);
    return target ? &target->fGroup : nullptr;
}

TextLayer* PlixUtils::AddTextLayer(VexoDoc* doc, const InsertTextParams* params, bool undoable) {
    const std::optional<MediaTarget> target = TextTarget(doc);
    if (!target)
        return nullptr;

    auto made = std::make_unique<TextLayer>();
    TextLayer* layer = made.get();
    layer->SetDoc(doc);
    layer->SetTextParams(params);
    layer->SetName(layer->TextParams().fText);
    if (undoable)
        doc->PrepUndo(&target->fGroup);
    target->Add(std::move(made));

    doc->SetSelLayer(layer, false, true);
    layer->SetCurFrame(0);
    FitTextInPanel(layer);
    layer->SetCurFrame(doc->CurFrame());
    doc->SetDirty();
    return layer;
}

void PlixUtils::ReplaceTextParams(TextLayer& text, const InsertTextParams& params) {
    const TextRoom before(text);
    const QK_Vector3 scale = text.fScale.GetValue(0);
    // Grown by a hundredth, a text that the fit shrank would no longer fit.
    const bool shrunk = !before.IsEmpty() && before.Shrink(scale * (1 + kShrunkTolerance)) < 1;
    text.SetTextParams(&params);
    if (!shrunk || params.fText.IsEmpty())
        return;
    const auto unit = [](float value) { return value < 0 ? -1.0f : 1.0f; };
    text.fScale.SetValue(0, QK_Vector3(unit(scale.x), unit(scale.y), scale.z));
    text.SetCurFrame(0);
    FitTextInPanel(&text);
}

void PlixUtils::FitTextInPanel(VexoLayer* text) {
    if (!text || text->LayerType() != LT_TEXT)
        return;
    auto& layer = *static_cast<TextLayer*>(text);
    const TextRoom fit(layer);
    if (fit.IsEmpty())
        return;
    const QK_BBox& own = fit.own;
    const QK_BBox& room = fit.room;
    // The panel's own coordinates are the text layer's parent's; neither turns in a new story.
    QK_Vector3 scale = layer.fScale.GetValue(0);
    scale = scale * fit.Shrink(scale);
    layer.fScale.SetValue(0, scale);
    QK_Vector3 at = layer.fTranslation.GetValue(0);
    at.x += ShiftInto(at.x + own.fMin.x * scale.x, at.x + own.fMax.x * scale.x, room.fMin.x, room.fMax.x);
    at.y += ShiftInto(at.y + own.fMin.y * scale.y, at.y + own.fMax.y * scale.y, room.fMin.y, room.fMax.y);
    layer.fTranslation.SetValue(0, at);
    layer.SetCurFrame(0);
}
