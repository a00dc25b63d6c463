/*
 * Answers a script's questions about the document it works on, and passes its requests to the
 * application. The constructor settles the frame first and then takes the selected layer and page;
 * SetCurFrame and RefreshFromHost keep the same order, since the layer's own frame is worked out
 * from the document's. Mesh and Skeleton turn the current layer into its data or null, and the
 * counting methods build on them and keep their totals in the object. Commands such as copying or
 * redrawing go out as messages through AppHost.
 */
#include "app/tools/script_interface.h"

#include <algorithm>

#include "app/app_host.h"
#include "app/commands/lock_check.h"
#include "app/messages.h"
#include "base/io/qk_file_lister.h"
#include "base/math/numeric.h"
#include "base/math/qk_math.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/bone/bone_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/note/note_layer.h"
#include "engine/layer/particle/particle_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/skeleton/bone.h"
#include "engine/skeleton/skeleton.h"
#include "engine/story/grid_snapping.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/font/qk_font.h"
#include "gui/widgets/qk_text_list.h"
#include "script/vexo/layer_script.h"

namespace {

// The cast is unchecked and rests on `fits` alone, so callers must work that out from the layer's
// own type. Arguments are evaluated before the call, which is why callers test for null themselves
// before asking the layer.
template <class Layer>
Layer* IfOfType(VexoLayer* layer, bool fits) {
    return layer && fits ? static_cast<Layer*>(layer) : nullptr;
}

/// The sum of `term` over the IDs from 0 to `count` - 1.
template <class Term>
int Sum(int count, Term term) {
    int sum = 0;
    for (int id = 0; id < count; ++id)
        sum += term(id);
    return sum;
}

// A selected segment adds 1 and another adds 0: with segments 1 and 3 of four selected, the result
// is 2.
int CountSelectedSegments(const M_Curve& curve) {
    return Sum(curve.GetNumSegments(), [&curve](int segment) { return int(curve.IsSegmentSelected(segment)); });
}

}  // namespace

// Members are initialised in the order of their declaration, so fFrame is ready when fLayerFrame
// copies it. That copy holds only until the body takes the layer and adds its timing offset.
// Without a document the frame and the grid size stay 0.
ScriptInterface::ScriptInterface(VexoDoc* doc, PlixView* view)
    : fFrame(doc ? doc->CurFrame() : 0),
      fLayerFrame(fFrame),
      fDoc(doc),
      fLayer(nullptr),
      fPage(nullptr),
      fView(view),
      fGridOn(VexoGlobals::GridSnapping && VexoGlobals::GridOn),
      fGridSize(0) {
    TakeLayerFromDoc();
    if (doc)
        fGridSize = GridSpacing(*doc);
}

// Defined here because unique_ptr needs the whole QK_FileLister type to delete it, and the header
// only declares that class.
ScriptInterface::~ScriptInterface() = default;

void ScriptInterface::TakeLayerFromDoc() {
    TakeLayer(fDoc ? fDoc->SelLayer() : nullptr);
    fPage = PlixUtils::IsPlixDocument(fDoc) ? PlixUtils::CurrentPage(fDoc) : nullptr;
}

// Reads fFrame, so a caller that changes the frame must do so first. At frame 24, a layer with a
// total offset of -10 gets layer frame 14. The sum is made in 64 bits because two large ints could
// overflow before the limit is applied. The document's own selection is left alone.
void ScriptInterface::TakeLayer(VexoLayer* layer) {
    fLayer = layer;
    // A story may time a layer at an end of the frame range.
    fLayerFrame = SaturateToInt(int64_t{fFrame} + (fLayer ? fLayer->TotalTimingOffset() : 0));
}

// The old fDoc may already be destroyed here, so it is replaced before anything is read through
// it. A window without a document makes fDoc null, and fFrame then keeps its last value.
void ScriptInterface::RefreshFromHost() {
    AppHost& host = AppHost::Current();
    // Without a window there is nothing that could have closed the document.
    if (host.Window() || host.Doc()) {
        fDoc = host.Doc();
        fView = host.CurEditView();
    }
    if (fDoc)
        fFrame = fDoc->CurFrame();
    TakeLayerFromDoc();
}

void ScriptInterface::SetCurFrame(int frame) {
    fFrame = frame;
    // A layer script moves its document while it is drawn, and must not go through the frames before.
    if (fDoc && IsLayerScriptRunning())
        fDoc->SetCurFrame(frame, true);
    else if (fDoc)
        VexoRenderMgr::ShowFrameForEditing(*fDoc, frame, true);
    // Brings fLayerFrame and the page in line with the new frame. The layer becomes the document's
    // selected one again, even if TakeLayer had set another.
    TakeLayerFromDoc();
}

void ScriptInterface::UpdateUI() {
    // A script may have added, removed or reordered pages, and has no other way to have their tabs shown. A layer
    // script, which runs while the story is drawn, perhaps on another thread, cannot change the pages.
    if (!IsLayerScriptRunning())
        AppHost::Current().UpdatePageTabs();
    AppHost::Current().Send(Msg::RefreshPanels);
}

void ScriptInterface::ShowNote(const char* note) {
    AppHost::Current().ShowToolNote(note);
}

bool ScriptInterface::IsPlaying() {
    return AppHost::Current().IsPlaying();
}

// The leading :: picks the free function; without it this method would call itself without end.
// CheckIfLocked below needs it for the same reason.
void ScriptInterface::NewKeyframe(int code) {
    ::NewKeyframe(code);
}

void ScriptInterface::UpdateSelectedChannels() {
    AppHost::Current().UpdateSelChannels();
}

// Goes by this object's fFrame, which a script can write, and not by the document. With the
// setting on, frame 0 gives false and frame 12 gives true.
bool ScriptInterface::DisableDrawingTools() {
    return VexoGlobals::DisableDrawingToolsNonZero && fFrame != 0;
}

// The document is marked clean before the message goes out, so that quitting finds no changes to
// ask about. The flag lets the code that ran the script learn of the request through AskedToQuit.
void ScriptInterface::Quit() {
    if (fDoc)
        fDoc->SetClean();
    fAskedToQuit = true;
    AppHost::Current().PostToWindow(MSG_QUIT);
}

void ScriptInterface::EditLayerSettings() {
    AppHost::Current().SendToPane(Msg::EditLayerSettings);
}

bool ScriptInterface::IsCopyable() {
    return AppHost::Current().IsCopyable();
}

bool ScriptInterface::IsPasteable() {
    return AppHost::Current().IsPasteable();
}

void ScriptInterface::Copy(M_Mesh*) {
    AppHost::Current().SendToPane(Msg::Copy);
}

void ScriptInterface::CopyAlternate(M_Mesh*) {
    AppHost::Current().SendToPane(Msg::Copy);
}

void ScriptInterface::Paste() {
    AppHost::Current().SendToPane(Msg::Paste);
}

void ScriptInterface::PasteAlternate() {
    AppHost::Current().SendToPane(Msg::Paste);
}

bool ScriptInterface::CheckIfLocked(VexoLayer* layer, bool alert) {
    return ::CheckIfLocked(layer, alert);
}

MeshLayer* ScriptInterface::LayerAsVector(VexoLayer* layer) {
    return IfOfType<MeshLayer>(layer, layer && layer->LayerType() == LT_VECTOR);
}

ImageLayer* ScriptInterface::LayerAsImage(VexoLayer* layer) {
    return IfOfType<ImageLayer>(layer, layer && layer->LayerType() == LT_IMAGE);
}

// Comparing with a single LT_ value would not do: a SwitchLayer is a GroupLayer too, and
// PlaceLayerInGroup uses this method to accept a switch as its target.
GroupLayer* ScriptInterface::LayerAsGroup(VexoLayer* layer) {
    return IfOfType<GroupLayer>(layer, layer && layer->IsGroupType());
}

BoneLayer* ScriptInterface::LayerAsBone(VexoLayer* layer) {
    return IfOfType<BoneLayer>(layer, layer && layer->IsBoneType());
}

SwitchLayer* ScriptInterface::LayerAsSwitch(VexoLayer* layer) {
    return IfOfType<SwitchLayer>(layer, layer && layer->LayerType() == LT_SWITCH);
}

ParticleLayer* ScriptInterface::LayerAsParticle(VexoLayer* layer) {
    return IfOfType<ParticleLayer>(layer, layer && layer->LayerType() == LT_PARTICLE);
}

Mesh3DLayer* ScriptInterface::LayerAs3D(VexoLayer* layer) {
    return IfOfType<Mesh3DLayer>(layer, layer && layer->LayerType() == LT_3D);
}

AudioLayer* ScriptInterface::LayerAsAudio(VexoLayer* layer) {
    return IfOfType<AudioLayer>(layer, layer && layer->IsAudioType());
}

NoteLayer* ScriptInterface::LayerAsNote(VexoLayer* layer) {
    return IfOfType<NoteLayer>(layer, layer && layer->LayerType() == LT_NOTE);
}

// Null for a layer of another kind as well as for no layer. The counting methods below turn that
// null into a count of 0.
M_Mesh* ScriptInterface::Mesh() {
    MeshLayer* layer = LayerAsVector(fLayer);
    return layer ? layer->Mesh() : nullptr;
}

M_Mesh3D* ScriptInterface::Mesh3D() {
    Mesh3DLayer* layer = LayerAs3D(fLayer);
    return layer ? layer->Mesh() : nullptr;
}

M_Skeleton* ScriptInterface::Skeleton() {
    return fLayer && fLayer->IsBoneType() ? fLayer->Skeleton() : nullptr;
}

// Looks one level up only: a layer in a plain group gets null, even when that group lies inside a
// bone layer.
M_Skeleton* ScriptInterface::ParentSkeleton() {
    VexoLayer* parent = fLayer ? fLayer->Parent() : nullptr;
    return parent && parent->IsBoneType() ? parent->Skeleton() : nullptr;
}

// An empty list is taken as not gathered yet, so a document without audio is searched again at
// each call. Once something is found, the list stays as it is for the life of this object.
int ScriptInterface::CountAudioLayers() {
    if (fAudioLayers.empty() && fDoc)
        fDoc->GatherAudioLayers(fAudioLayers, nullptr);
    return int(fAudioLayers.size());
}

// Before the list is gathered its size is 0, so any index fails the range test.
AudioLayer* ScriptInterface::GetAudioLayer(int index) {
    if (index < 0 || index >= int(fAudioLayers.size()))
        return nullptr;
    return LayerAsAudio(fAudioLayers[index]);
}

// Only a negative value means "not counted", so a count of 0 is kept like any other. If 12 points
// are counted and the script then adds one, the answer remains 12 unless `recount` is true. The
// value belongs to this object and not to the layer, so taking another layer does not clear it.
template <class Count>
int ScriptInterface::Counted(int& cached, bool recount, Count count) {
    if (cached < 0 || recount)
        cached = count();
    return cached;
}

int ScriptInterface::CountPoints() {
    return Counted(fNumPoints, false, [this] { return Mesh() ? Mesh()->GetNumPoints() : 0; });
}

int ScriptInterface::CountCurves() {
    return Counted(fNumCurves, false, [this] { return Mesh() ? Mesh()->GetNumCurves() : 0; });
}

// Adds up the segments of the curves: two curves with 3 and 5 segments give 8. Without a mesh the
// number of terms is 0, so the inner function, which uses Mesh() unchecked, does not run. The
// selected counts below depend on the same guard.
int ScriptInterface::CountEdges() {
    return Counted(fNumEdges, false, [this] {
        return Sum(Mesh() ? Mesh()->GetNumCurves() : 0,
                   [this](int id) { return Mesh()->GetCurve(id)->GetNumSegments(); });
    });
}

int ScriptInterface::CountShapes() {
    return Counted(fNumShapes, false, [this] { return Mesh() ? Mesh()->GetNumShapes() : 0; });
}

int ScriptInterface::CountBones() {
    return Counted(fNumBones, false, [this] { return Skeleton() ? Skeleton()->GetNumBones() : 0; });
}

int ScriptInterface::CountSelectedPoints(bool recount) {
    return Counted(fNumSelectedPoints, recount, [this] {
        return Sum(Mesh() ? Mesh()->GetNumPoints() : 0,
                   [this](int id) { return int(Mesh()->GetPoint(id)->fSelected); });
    });
}

int ScriptInterface::CountSelectedCurves(bool recount) {
    return Counted(fNumSelectedCurves, recount, [this] {
        return Sum(Mesh() ? Mesh()->GetNumCurves() : 0,
                   [this](int id) { return int(Mesh()->GetCurve(id)->IsSelected()); });
    });
}

// Two sums, one inside the other: over the curves, and over the segments of each.
int ScriptInterface::CountSelectedEdges(bool recount) {
    return Counted(fNumSelectedEdges, recount, [this] {
        return Sum(Mesh() ? Mesh()->GetNumCurves() : 0,
                   [this](int id) { return CountSelectedSegments(*Mesh()->GetCurve(id)); });
    });
}

int ScriptInterface::CountSelectedShapes(bool recount) {
    return Counted(fNumSelectedShapes, recount, [this] {
        return Sum(Mesh() ? Mesh()->GetNumShapes() : 0,
                   [this](int id) { return int(Mesh()->GetShape(id)->fSelected); });
    });
}

int ScriptInterface::CountSelectedBones(bool recount) {
    return Counted(fNumSelectedBones, recount, [this] {
        return Sum(Skeleton() ? Skeleton()->GetNumBones() : 0,
                   [this](int id) { return int(Skeleton()->GetBone(id)->fSelected); });
    });
}

// Both axes use the height, so proportions are kept: in a document 720 pixels high, 360 pixels
// become 0.5 units. The test for a positive height avoids a division by zero; the pixels then come
// back unchanged.
float ScriptInterface::PixelToDoc(float pixels) {
    return fDoc && fDoc->Height() > 0 ? pixels / float(fDoc->Height()) : pixels;
}

// The inverse of PixelToDoc: 0.5 units at a height of 720 give 360 pixels.
float ScriptInterface::DocToPixel(float units) {
    return fDoc ? units * float(fDoc->Height()) : units;
}

QK_Vector3 ScriptInterface::NoiseVector(QK_Vector3& v, float a, float b) {
    return QK_Math::NoiseVector(v, a, b);
}

// The font tables are built before the names are asked for. Items already in the list are not
// cleared first.
void ScriptInterface::FillInFontList(QK_TextList* list) {
    if (!list)
        return;
    QK_Font::BuildFontTables();
    for (const QK_String& name : QK_Font::FontNames())
        list->AddItemAlphabetically(name, true);
}

void ScriptInterface::CreateTextObject(bool ask) {
    if (ask)
        AppHost::Current().Send(Msg::InsertText);
}

void ScriptInterface::EditCameraStopPoint(int index) {
    if (fDoc)
        AppHost::Current().DoCameraStopPointDlog(index, true, true);
}

void ScriptInterface::EditObjectStopPoint(int index) {
    if (fDoc)
        AppHost::Current().DoObjectStopPointDlog(index, true, true);
}

void RedrawPlix() {
    AppHost::Current().Send(Msg::RedrawViews);
}

// Both ends of the range count. Send takes other commands by number too, so without this test a
// script could set off any of them with a code of its choice.
void NewKeyframe(int code) {
    if (code >= Msg::FirstNewKey && code <= Msg::LastNewKey)
        AppHost::Current().Send(code);
}

QK_String Localize(const char* key) {
    return AppString(key);
}
