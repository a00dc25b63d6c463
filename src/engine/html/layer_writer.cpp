#include "engine/html/layer_writer.h"

#include <algorithm>

#include "base/io/qk_io_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/html/baked_layer_motion.h"
#include "engine/io/type_tag.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/bone/bone_bodies.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_timeline.h"
#include "engine/story/plix_utils.h"

namespace {

/// Tells the player to hold a layer's animation until it is triggered.
constexpr int kDelayedTimingOffset = -5000000;
constexpr float kNegligible = 1e-6f;
/// Of a lean, in radians or of the zoom: the page's moves and the timeline's agree to a few in a million.
constexpr float kSameLean = 1e-5f;
constexpr float kNearlyOpaque = 0.999999f;

constexpr const char* kMaskingModes[] = {"MASKED",         "NOTMASKED",      "ADD_MASK",       "SUB_MASK",
                                         "ADD_MASK_INVIS", "SUB_MASK_INVIS", "CLEAR_ADD_MASK", "CLEAR_ADD_MASK_INVIS"};
constexpr const char* kBlendingModes[] = {"NORMAL",     "MULTIPLY", "SCREEN",     "OVERLAY", "ADD",
                                          "DIFFERENCE", "HUE",      "SATURATION", "COLOR",   "LUMINOSITY"};

void WriteMode(QK_IoStream& stream, const char* key, std::span<const char* const> names, int mode) {
    if (mode >= 0 && mode < std::ssize(names))
        stream.JSONWrite(key, names[mode], true);
}

bool IsPanelShape(const VexoLayer& layer) {
    return PlixUtils::IsLayerPanelMask(layer.Parent(), &layer);
}

/// Vector art without shapes draws nothing, and its picture would be blank: the player needs it only to pick a
/// switch's child by its name, to clear the mask of its group, or to take clicks. A script of the layer's own may
/// give it shapes as it is drawn.
bool IsNeededWithoutArt(const VexoLayer& layer) {
    const VexoLayer* parent = layer.Parent();
    return (parent && parent->LayerType() == LT_SWITCH) || *layer.LayerScript() != '\0' ||
           layer.MaskingMode() == MM_CLEAR_ADD_MASK || layer.MaskingMode() == MM_CLEAR_ADD_MASK_INVIS ||
           *layer.Metadata()->GetString("html_export_click_action") != '\0';
}

bool IsWritten(VexoLayer& layer) {
    if (!layer.IsVisible() || layer.IsEditOnly())
        return false;
    if (IsPanelShape(layer))
        return layer.VectorMesh()->GetNumShapes() == 1 && layer.VectorMesh()->GetShape(0)->GetNumEdges() > 0;
    if (layer.LayerType() == LT_IMAGE)
        return !layer.IsVideoType();
    // The player has no particles: it would draw each of the layer's children once, standing where it was made.
    if (layer.LayerType() == LT_PARTICLE)
        return false;
    if (layer.LayerType() == LT_VECTOR)
        return layer.VectorMesh()->GetNumShapes() > 0 || IsNeededWithoutArt(layer);
    return layer.IsGroupType() || layer.LayerType() == LT_TEXT;
}

/// A layer that draws what the player has no way to show: a 3D model or figure, particles, a movie.
bool IsLeftOut(VexoLayer& layer) {
    if (!layer.IsVisible() || layer.IsEditOnly())
        return false;
    const int type = layer.LayerType();
    return type == LT_3D || type == LT_PARTICLE || (type == LT_IMAGE && layer.IsVideoType());
}

bool IsAboveZeroAtSomeKey(const AnimVal& channel) {
    for (int id = 0; id < channel.CountKeys(); ++id) {
        if (channel.GetValueByID(id) > kNegligible)
            return true;
    }
    return false;
}

/// The effects that a layer draws over its own picture of itself: the picture of vector art, text or a photo holds
/// them, but the player draws a group's layers one by one, with the group's blur and opacity alone.
bool HasEffectsOnItsPicture(const VexoLayer& layer) {
    return IsOnAtSomeKey(layer.fLayerShadow) || IsOnAtSomeKey(layer.fLayerShading) ||
           IsOnAtSomeKey(layer.fLayerOutline) || IsOnAtSomeKey(layer.fLayerColorOn) ||
           IsAboveZeroAtSomeKey(layer.fAmbientOcclusion) || IsAboveZeroAtSomeKey(layer.fThreshold) ||
           *layer.HsvImage() != '\0';
}

/// A layer some of whose effects the player leaves out. It draws no perspective shadow or motion blur, as both follow
/// where the layer stands in each frame, while its picture of the layer is made once and moved as the layer is keyed.
bool LosesEffectsInThePlayer(const VexoLayer& layer) {
    return IsOnAtSomeKey(layer.fPerspectiveShadow) || IsOnAtSomeKey(layer.fMotionBlur) ||
           (layer.IsGroupType() && HasEffectsOnItsPicture(layer));
}

/// Whether the camera, over a page laid out on the timeline, leans into the page's own moves otherwise than into the
/// timeline's keys, which the player would lean into: where the page is keyed past its end, its moves there are lost
/// among the keys that hold its curve. The player is then given the page's moves.
bool LeansOtherwiseThanTheTimeline(GroupLayer& page) {
    VexoDoc* doc = page.Doc();
    SwitchLayer* pages = doc ? PlixUtils::PageSwitch(doc) : nullptr;
    const int start = -page.TimingOffset();
    if (!pages || page.Parent() != pages || start <= 0)
        return false;
    const int64_t end = int64_t{start} + PlixUtils::PageDuration(&page);
    for (int64_t frame = start; frame < end && frame <= doc->EndFrame(); ++frame) {
        if (pages->ActiveChild(int(frame)) != &page)
            continue;
        const CameraLean shown = CameraLeanAt(*doc, int(frame));
        const CameraLean timeline = CameraLeanAt(*doc, int(frame), LeanMoveSource::kTimeline);
        if ((shown.fPanTilt - timeline.fPanTilt).Mag() > kSameLean ||
            std::abs(shown.fZoom - timeline.fZoom) > kSameLean)
            return true;
    }
    return false;
}

/// Lets bones bake their locks, dynamics and physics by stepping through their layer's frames. A simulation is
/// stepped by the group that holds its world, so a layer whose bones it moves is stepped with the whole document.
class LayerTimeline : public SkeletonTimeline {
public:
    explicit LayerTimeline(VexoLayer& layer)
        : fLayer(layer), fSimulated(layer.Doc() && !layer.fPhysicsOptions.fStaticBody && layer.IsPhysicsInEffect(-1)) {}

    int CurDocFrame() const override { return fLayer.CurDocFrame(); }
    void SetDocFrame(int docFrame) override {
        if (fSimulated)
            return fLayer.Doc()->SetCurFrame(docFrame, false);
        fLayer.SetCurFrame(docFrame);
    }
    int DocToLayerFrame(int docFrame) const override { return fLayer.DocToLayerFrame(docFrame); }
    int AnimDuration() const override { return fLayer.AnimDuration(); }
    int EndFrame() const override { return fLayer.Doc() ? fLayer.Doc()->EndFrame() : fLayer.AnimDuration(); }
    bool SimulatesBone(const M_Bone& bone) const override {
        return fSimulated && BodyRadius(bone, fLayer.Skeleton()->fBindingMode) >= kLeastBodyRadius;
    }
    bool IsSmartBoneAction(const char* name) const override { return fLayer.IsSmartBonePose(name); }

private:
    VexoLayer& fLayer;
    bool fSimulated;
};

}  // namespace

bool IsOnAtSomeKey(const AnimBool& channel) {
    for (int id = 0; id < channel.CountKeys(); ++id) {
        if (channel.GetValueByID(id))
            return true;
    }
    return false;
}

int PictureFrame(const VexoLayer& layer) {
    const VexoDoc* doc = layer.Doc();
    const int first = doc ? doc->StartFrame() : 0;
    for (const VexoLayer* above = &layer; above; above = above->Parent()) {
        // Laid out on the story's timeline, a page begins where its own frame 0 lies.
        if (PlixUtils::IsPage(above))
            return std::max(first, -above->TotalTimingOffset());
    }
    return first;
}

DocumentAtFrame::DocumentAtFrame(VexoLayer& layer, int frame)
    : fDoc(layer.Doc()), fStoodAt(fDoc ? fDoc->CurFrame() : 0) {
    if (fDoc && frame != fStoodAt)
        fDoc->SetCurFrame(frame, false);
}

DocumentAtFrame::~DocumentAtFrame() {
    if (fDoc && fDoc->CurFrame() != fStoodAt)
        fDoc->SetCurFrame(fStoodAt, false);
}

void LayerWriter::WriteLayers(LayerSpan layers) {
    fStream.Write("\"layers\":[\\\n");
    bool first = true;
    for (const auto& layer : layers) {
        if (!IsWritten(*layer)) {
            if (auto* leftOut = static_cast<QK_StringList*>(fOptions.GetPtr("leftOutLayers"));
                leftOut && IsLeftOut(*layer))
                leftOut->AddIfUnique(layer->Name());
            continue;
        }
        if (!std::exchange(first, false))
            fStream.JSONContinue();
        WriteLayer(*layer);
    }
    fStream.Write("\\\n]}");
}

void LayerWriter::WriteChannel(const char* key, const AnimChannel& channel) {
    fStream.JSONWriteKey(key);
    channel.ExportHTML5(&fStream, fOptions);
    fStream.JSONContinue();
}

void LayerWriter::WriteLayer(VexoLayer& layer) {
    if (auto* named = static_cast<QK_StringList*>(fOptions.GetPtr("layersWithoutEffects"));
        named && LosesEffectsInThePlayer(layer))
        named->AddIfUnique(layer.Name());
    // A page's layers share its frame, to which the document then goes once for them all.
    const DocumentAtFrame atPicture(layer, PictureFrame(layer));
    const BakedLayerMotion baked(layer);
    switch (layer.LayerType()) {
        case LT_VECTOR: return IsPanelShape(layer) ? WritePanelOutline(layer) : WriteVectorPicture(layer);
        case LT_TEXT: return WriteText(static_cast<TextLayer&>(layer));
        case LT_IMAGE: return WriteImage(static_cast<ImageLayer&>(layer));
        default: return WriteGroup(static_cast<GroupLayer&>(layer));
    }
}

void LayerWriter::WriteGroup(GroupLayer& group) {
    if (group.LayerType() == LT_SWITCH) {
        BeginObject("SwitchLayer", group);
        WriteChannel("switchValue", static_cast<SwitchLayer&>(group).fSwitchValues);
    } else {
        const bool hasBones = group.LayerType() == LT_BONE;
        BeginObject(hasBones ? "BoneLayer" : "GroupLayer", group);
        fStream.JSONWrite("groupMask", group.GetGroupMask(), true);
        if (hasBones)
            WriteSkeleton(group);
        else if (group.Metadata()->HasKey(kPageEndingKey))
            fStream.JSONWrite("pageEnding", group.Metadata()->GetInt(kPageEndingKey), true);
        if (LeansOtherwiseThanTheTimeline(group)) {
            WriteChannel("leanTrack", group.fCameraTrack);
            WriteChannel("leanRoll", group.fCameraRoll);
        }
    }
    WriteLayers(group.Children());
}

void LayerWriter::WriteSkeleton(VexoLayer& layer) {
    LayerTimeline timeline(layer);
    SkeletonTimeline::PutInOptions(fOptions, &timeline);
    fStream.Write("\"skeleton\":\\\n");
    layer.Skeleton()->ExportHTML5(&fStream, fOptions);
    fStream.JSONContinue();
    SkeletonTimeline::PutInOptions(fOptions, nullptr);
}

void LayerWriter::BeginObject(const char* type, VexoLayer& layer) {
    fStream.Write('{');
    fStream.JSONWrite(kTypeTagKey, type, true);
    ExportGenerics(layer);
}

void LayerWriter::WriteChangedChannels(VexoLayer& layer) {
    const auto write = [this](const char* key, const AnimChannel& channel, bool changedAtStart) {
        if (changedAtStart || channel.CountKeys() > 1)
            WriteChannel(key, channel);
    };
    const auto writeNumber = [&](const char* key, const AnimVal& channel) {
        write(key, channel, std::abs(channel.GetValue(0)) > kNegligible);
    };
    write("translation", layer.fTranslation, layer.fTranslation.GetValue(0).Mag() > kNegligible);
    write("scale", layer.fScale, (layer.fScale.GetValue(0) - QK_Vector3(1, 1, 1)).Mag() > kNegligible);
    writeNumber("rotationX", layer.fRotationX);
    writeNumber("rotationY", layer.fRotationY);
    writeNumber("rotationZ", layer.fRotationZ);
    write("flipH", layer.fFlipH, layer.fFlipH.GetValue(0));
    write("flipV", layer.fFlipV, layer.fFlipV.GetValue(0));
    write("shear", layer.fShear, layer.fShear.GetValue(0).Mag() > kNegligible);
    write("visibility", layer.fVisibility, !layer.fVisibility.GetValue(0));
    writeNumber("blur", layer.fBlur);
    write("alpha", layer.fAlpha, std::abs(layer.fAlpha.GetValue(0)) < kNearlyOpaque);
}

void LayerWriter::ExportGenerics(VexoLayer& layer) {
    WriteChangedChannels(layer);
    fStream.JSONWrite("name", layer.Name(), true);
    fStream.JSONWrite("origin", layer.Origin(), true);
    fStream.JSONWrite("parentBone", layer.LayerParentBone(), true);
    fStream.JSONWrite("visible", layer.IsVisible(), true);
    fStream.JSONWrite("scaleCompensation", layer.HasScaleCompensation(), true);
    fStream.JSONWrite("rotateToFollow", layer.DoesRotateToFollow(), true);
    fStream.JSONWrite("faceCamera", layer.DoesFaceCamera(), true);
    WriteMode(fStream, "maskingMode", kMaskingModes, layer.MaskingMode());
    WriteMode(fStream, "blendingMode", kBlendingModes, layer.BlendingMode());
    fStream.JSONWrite("isImmuneToCamera", layer.IsImmuneToCamera(), true);

    const QK_Message& settings = *layer.Metadata();
    const bool delayed = settings.GetBool("html_delayed_animation");
    fStream.JSONWrite("timingOffset", delayed ? kDelayedTimingOffset : layer.TimingOffset(), true);
    if (const char* action = settings.GetString("html_export_click_action"); *action) {
        fStream.JSONWrite("htmlClickAction", action, true);
        fStream.JSONWrite("htmlClickActionNewWindow", settings.GetBool("html_export_action_in_new_window"), true);
    }
}
