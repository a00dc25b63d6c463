/*
 * Turns keyed names into the child that shows. A query converts the document frame to a layer
 * frame, reads the name from the string channel and looks the child up, with the last child as
 * fallback. Moving the layer to a frame sets the channel first and then the base class; with
 * interpolation on, one keyed child's mesh is then morphed toward another's. The rest registers
 * the channel and file keywords and reports the data file among the media in use.
 */
#include "engine/layer/switch/switch_layer.h"

#include <algorithm>

#include "base/text/qk_string_list.h"
#include "engine/document/vexo_doc.h"
#include "engine/io/file_version.h"
#include "engine/io/keyword_table.h"
#include "engine/layer/switch/mesh_morph.h"

namespace {

using enum ChannelGroup::Flags;

constexpr ChannelGroup kGroups[] = {{CHANNEL_SWITCH, "channel_switch", "/Animation/Channels/Switch=Switch Layer",
                                     MemberChannel<&SwitchLayer::fSwitchValues>,
                                     kNoCurve | kMarkers | kSeparatorAfter}};

/// The key that comes after a frame, also by way of a cycle at the end; -1 when there is none.
int UpcomingKey(const AnimChannel& channel, int frame) {
    if (const int next = channel.GetNextKeyID(frame); next >= 0)
        return next;
    const int last = channel.GetClosestKeyID(frame);
    InterpSetting interp;
    channel.GetKeyInterpByID(last, interp);
    if (interp.interpMode != INTERP_CYCLE)
        return -1;
    const int keyFrame = channel.GetKeyWhen(last);
    // A val2 of about zero or more is itself the target frame; otherwise val1 counts frames back
    // from the key. With the key at 20, val2 = -1 and val1 = 8, the target is 12. The subtraction
    // is done in 64 bits and saturates, so extreme values cannot overflow.
    const int target =
        interp.val2 > -kEpsilon ? RoundToInt(interp.val2) : SaturateToInt(int64_t{keyFrame} - RoundToInt(interp.val1));
    return channel.GetNextKeyID(channel.VirtualTime(frame, keyFrame, target));
}

M_Mesh* LastMeshNamed(LayerSpan layers, const QK_String& name) {
    // Searches from the back, so the last of several vector children with the same name wins;
    // children without a mesh are passed over.
    const auto found = std::find_if(layers.rbegin(), layers.rend(),
                                    [&](const auto& layer) { return layer->VectorMesh() && name == layer->Name(); });
    return found == layers.rend() ? nullptr : (*found)->VectorMesh();
}

}  // namespace

void SwitchLayer::SetValue(int docFrame, const char* name) {
    fSwitchValues.SetValue(DocToLayerFrame(docFrame), name);
    UpdateCurFrame(false);
}

VexoLayer* SwitchLayer::ChildFor(const char* name) const {
    VexoLayer* child = LayerByName(name);
    return child || fLayers.empty() ? child : fLayers.back().get();
}

VexoLayer* SwitchLayer::ActiveChild(int docFrame) const {
    // Smart bones change the cached value.
    return ChildFor(DocToLayerFrame(docFrame) == fCurFrame ? fSwitchValues.value.Buffer() : GetValue(docFrame));
}

VexoLayer* SwitchLayer::NextActiveChild(int docFrame) const {
    const int key = UpcomingKey(fSwitchValues, DocToLayerFrame(docFrame));
    return key < 0 ? ActiveChild(docFrame) : ChildFor(fSwitchValues.GetValue(fSwitchValues.GetKeyWhen(key)));
}

void SwitchLayer::UniqueName(QK_String& name) const {
    // Suffixes pile up rather than count: with "A" and "A 2" taken, "A" becomes "A 2 2".
    while (LayerByName(name))
        name += " 2";
}

void SwitchLayer::SetCurFrame(int docFrame) {
    fSwitchValues.SetCurFrame(DocToLayerFrame(docFrame));
    BoneLayer::SetCurFrame(docFrame);
    if (fInterpMode && fCurFrame >= 1)
        MorphActiveChild();
}

/// At most three children can show. Asking each of them would search the names once for every child.
void SwitchLayer::SetChildrenFrame(int docFrame) {
    // The code below dereferences fDoc for the selection, so a layer without a document must leave
    // here.
    if (!fDoc || AncestorParticleLayer())
        return BoneLayer::SetChildrenFrame(docFrame);
    const VexoLayer* active = ActiveChild(docFrame);
    const VexoLayer* next = fInterpMode ? NextActiveChild(docFrame) : nullptr;
    // DrawMe prefers the child being edited to the keyed one, so the child holding the selection
    // has to follow the frame even when no key names it.
    const VexoLayer* edited = ChildHolding(fDoc->SelLayer());
    for (size_t i = 0; i < fLayers.size(); ++i) {
        VexoLayer* child = fLayers[i].get();
        if ((child == active || child == next || child == edited) &&
            child->IsFullyVisible(fDoc, false, false, docFrame))
            child->SetCurFrame(docFrame);
    }
}

void SwitchLayer::MorphActiveChild() {
    QK_String fromName;
    QK_String toName;
    float fraction = 0;
    fSwitchValues.GetInterp(fCurFrame, fromName, toName, fraction);
    M_Mesh* from = LastMeshNamed(fLayers, fromName);
    const M_Mesh* to = LastMeshNamed(fLayers, toName);
    // ChildFor's fallback does not apply here: a name without a vector child of its own means no
    // morph. The outgoing mesh itself is changed, and two names that lead to the same mesh leave
    // it alone.
    if (from && to && from != to)
        MorphMesh(*from, *to, fraction);
}

ChannelGroups SwitchLayer::Groups() const {
    // Built on the first call and then shared by all switch layers, so the list cannot differ
    // between instances.
    static const auto groups = InsertChannelGroups(kGroups, BoneLayer::Groups());
    return groups;
}

ChannelGroups SwitchLayer::VisibleGroups() const {
    static const auto groups = InsertChannelGroups(kGroups, BoneLayer::VisibleGroups());
    return groups;
}

void SwitchLayer::AddOwnKeywords(KeywordTable& table) {
    table.Heading("### switch layer values");
    table.Add("expanded", fExpanded);
    table.Add("frame_by_frame", fFBFLayer).Since(gVersion10File + 1);
    AddOrderKeywords(table, false);
    AddPhysicsKeywords(table, false);
    table.Add("switch_data", fSourceFile);
    table.Add("switch_interpolation", fInterpMode);
    table.Add("switch_keys", fSwitchValues);
    AddSkeletonKeyword(table);
}

bool SwitchLayer::Load(QK_IoStream* stream) {
    // Cleared before the base class reads, so that an earlier path cannot outlive a load that
    // supplies none.
    fSourceFile = "";
    return BoneLayer::Load(stream);
}

void SwitchLayer::FinishLoading(QK_IoStream*) {
    TurnPhysicsOff();
    FullDepthSort(nullptr);
}

void SwitchLayer::GetSwitchLayerDataFilesUsed(QK_StringList* paths) {
    if (!fSourceFile.IsEmpty())
        paths->AddIfUnique(fSourceFile);
    BoneLayer::GetSwitchLayerDataFilesUsed(paths);
}

bool SwitchLayer::ReferencesMediaOutsideDir(const char* folder) {
    return BoneLayer::ReferencesMediaOutsideDir(folder) || (!fSourceFile.IsEmpty() && !fSourceFile.IsInside(folder));
}
