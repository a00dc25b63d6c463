/*
 * Exposes ScriptInterface, the object through which scripts act on the application, together with
 * a few module functions and the script preferences. A method is bound in one of three ways:
 * directly, through kNil where its pointers may be nil, or through kOutside where a layer script
 * must be refused. BindScriptInterface creates the class and passes it to six helpers, each adding
 * one group. BindScriptFunctions and BindScriptPrefs are separate families, which the package
 * registers on their own.
 */
#include <string>

#include "app/app_host.h"
#include "app/tools/bindings/plix_families.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_prefs.h"
#include "app/view/plix_view.h"
#include "engine/document/vexo_doc.h"
#include "engine/insert_text_params.h"
#include "engine/layer/bone/bone_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/note/note_layer.h"
#include "engine/layer/particle/particle_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh3d/m_mesh3d.h"
#include "engine/skeleton/skeleton.h"
#include "gui/widgets/qk_text_list.h"
#include "script/vexo/layer_script.h"

namespace {

using SI = ScriptInterface;
using InterfaceClass = LuaClass<ScriptInterface>;

// Used here on member functions, where the kNil of the PlixUtils bindings takes plain ones. Both
// names are local to their files, so they do not clash.
template <auto kMethod>
inline constexpr auto kNil = kAcceptingNil<kMethod>;

/// Refused in a layer script: it changes which layers there are, or which story is open.
template <auto kMethod>
inline constexpr auto kOutside = kOutsideLayerScript<kAcceptingNil<kMethod>>;

/// A handle kept after this raises the self error. The open document is not the script's to destroy.
void DestroyDocument(ScriptInterface& self, LuaNullable<VexoDoc> doc, lua_State* state) {
    // A nil handle, the host's open document and the document this interface holds are left alone,
    // and the call returns without an error. The last two are tested separately because a script
    // may have pointed fDoc at a document other than the open one.
    if (!doc || doc == AppHost::Current().Doc() || doc == self.fDoc)
        return;
    // Detached while the document still exists, so that no script handle refers to it once it is
    // destroyed. Keep this order.
    LuaDetach(state, doc);
    self.DestroyDocument(doc);
}

// Each member is registered under two names, so `si.frame` and `si.fFrame` read and write the same
// value. A new field should follow the same pattern.
void BindFields(InterfaceClass& si) {
    si.Field({"frame", "fFrame"}, &SI::fFrame)
        .Field({"layerFrame", "fLayerFrame"}, &SI::fLayerFrame)
        .Field({"document", "fDoc"}, &SI::fDoc)
        .Field({"layer", "fLayer"}, &SI::fLayer)
        .Field({"page", "fPage"}, &SI::fPage)
        .Field({"view", "fView"}, &SI::fView)
        .Field({"gridOn", "fGridOn"}, &SI::fGridOn)
        .Field({"gridSize", "fGridSize"}, &SI::fGridSize);
}

// Copy and CopyAlternate may be called with no argument, which then counts as nil. Pasting can add
// layers and is therefore refused in a layer script, while copying is allowed there. CheckIfLocked
// does not use the object, so its lambda takes one only to be callable as a method, and lets the
// layer be nil.
void BindState(InterfaceClass& si) {
    si.Method("Quit", &SI::Quit)
        .Method("Click", &SI::Click)
        .Method("SetCurFrame", &SI::SetCurFrame)
        .Method("UpdateUI", &SI::UpdateUI)
        .Method("ShowNote", &SI::ShowNote)
        .Method("IsPlaying", &SI::IsPlaying)
        .Method("IsCopyable", &SI::IsCopyable)
        .Method("Copy", kNil<&SI::Copy>, {nullptr})
        .Method("CopyAlternate", kNil<&SI::CopyAlternate>, {nullptr})
        .Method("IsPasteable", &SI::IsPasteable)
        .Method("Paste", kOutside<&SI::Paste>)
        .Method("PasteAlternate", kOutside<&SI::PasteAlternate>)
        .Method("CheckIfLocked", [](ScriptInterface&, LuaNullable<VexoLayer> layer,
                                    bool alert) { return SI::CheckIfLocked(layer, alert); })
        .Method("NewKeyframe", &SI::NewKeyframe)
        .Method("UpdateSelectedChannels", &SI::UpdateSelectedChannels)
        .Method("DisableDrawingTools", &SI::DisableDrawingTools);
}

// Turns a static function of ScriptInterface into a method: the object is accepted and ignored,
// and the layer is handed to kView, with nil as null. LayerAs<&SI::LayerAsBone>, for example,
// calls SI::LayerAsBone(layer) and returns its result type unchanged.
template <auto kView>
auto LayerAs(ScriptInterface&, LuaNullable<VexoLayer> layer) {
    return kView(layer);
}

// Calls that create, copy, delete or move layers use kOutside; selecting a layer, showing it and
// the LayerAs conversions remain open to layer scripts. Bind a new method that changes the set or
// order of layers through kOutside as well. SetSelLayer called with a layer alone runs with false
// and true as its last two arguments.
void BindLayers(InterfaceClass& si) {
    si.Method("SetSelLayer", kNil<&SI::SetSelLayer>, {false, true})
        .Method("ShowLayerInLayersPalette", kNil<&SI::ShowLayerInLayersPalette>)
        .Method("CreateNewLayer", kOutside<&SI::CreateNewLayer>)
        .Method("DuplicateLayer", kOutside<&SI::DuplicateLayer>)
        .Method("DeleteLayer", kOutside<&SI::DeleteLayer>)
        .Method("DeleteMultipleLayers", kOutside<&SI::DeleteMultipleLayers>)
        .Method("PlaceLayerInGroup", kOutside<&SI::PlaceLayerInGroup>, {true})
        .Method("PlaceLayerBehindAnother", kOutside<&SI::PlaceLayerBehindAnother>)
        .Method("LayerAsVector", LayerAs<&SI::LayerAsVector>)
        .Method("LayerAsImage", LayerAs<&SI::LayerAsImage>)
        .Method("LayerAsGroup", LayerAs<&SI::LayerAsGroup>)
        .Method("LayerAsBone", LayerAs<&SI::LayerAsBone>)
        .Method("LayerAsSwitch", LayerAs<&SI::LayerAsSwitch>)
        .Method("LayerAsParticle", LayerAs<&SI::LayerAsParticle>)
        .Method("LayerAs3D", LayerAs<&SI::LayerAs3D>)
        .Method("LayerAsAudio", LayerAs<&SI::LayerAsAudio>)
        .Method("LayerAsNote", LayerAs<&SI::LayerAsNote>)
        .Method("EditLayerSettings", &SI::EditLayerSettings);
}

// CreateShape and InsertText are bound through Pick, which selects an overload by its full
// signature. If the C++ signature changes, the form written here must change with it.
void BindShapes(InterfaceClass& si) {
    using CreateShapeForm = int(bool, bool, int, bool, bool, bool, bool);
    // The CreateShape form has seven parameters and six defaults, so only the first must be given:
    // CreateShape(true) runs as CreateShape(true, false, -1000000, true, false, false, false).
    si.Method("Mesh", &SI::Mesh)
        .Method("NewShapeProperties", &SI::NewShapeProperties)
        .Method("SnapToGrid", &SI::SnapToGrid)
        .Method("AddPointKeyframe", kNil<&SI::AddPointKeyframe>, {nullptr})
        .Method("CreateShape", Pick<CreateShapeForm>(&SI::CreateShape), {false, -1000000, true, false, false, false})
        .Method("NewShapeLineWidth", &SI::NewShapeLineWidth)
        // Tried first; any other arguments fall back to the text and font form, whose error is reported.
        .Method("InsertText", Pick<void(InsertTextParams*, int)>(&SI::InsertText))
        .Method("InsertText", Pick<void(const char*, const char*, bool, bool, bool, bool, int)>(&SI::InsertText))
        .Method("PickStyleProperties", kNil<&SI::PickStyleProperties>)
        .Method("PushStyleProperties", kNil<&SI::PushStyleProperties>)
        .Method("Skeleton", &SI::Skeleton)
        .Method("ParentSkeleton", &SI::ParentSkeleton)
        .Method("UpdateBonePointSelection", &SI::UpdateBonePointSelection)
        .Method("Mesh3D", &SI::Mesh3D)
        .Method("CountAudioLayers", &SI::CountAudioLayers)
        .Method("GetAudioLayer", &SI::GetAudioLayer);
}

// Each CountSelected method takes an optional flag that is false when left out, so
// CountSelectedPoints() equals CountSelectedPoints(false). FillInFontList goes through kNil, so
// its pointer may be nil.
void BindCounts(InterfaceClass& si) {
    si.Method("PixelToDoc", &SI::PixelToDoc)
        .Method("DocToPixel", &SI::DocToPixel)
        .Method("CountPoints", &SI::CountPoints)
        .Method("CountSelectedPoints", &SI::CountSelectedPoints, {false})
        .Method("CountCurves", &SI::CountCurves)
        .Method("CountSelectedCurves", &SI::CountSelectedCurves, {false})
        .Method("CountEdges", &SI::CountEdges)
        .Method("CountSelectedEdges", &SI::CountSelectedEdges, {false})
        .Method("CountShapes", &SI::CountShapes)
        .Method("CountSelectedShapes", &SI::CountSelectedShapes, {false})
        .Method("CountBones", &SI::CountBones)
        .Method("CountSelectedBones", &SI::CountSelectedBones, {false})
        .Method("CreateTextObject", &SI::CreateTextObject)
        .Method("FillInFontList", kNil<&SI::FillInFontList>)
        .Method("NoiseVector", &SI::NoiseVector);
}

// ImportEPS and the commands for a new file, opening, saving and importing are refused in a layer
// script; LoadDocument and FileRender are not. DestroyDocument is the guarded function above, not
// the method of ScriptInterface, which would skip its checks and the detaching.
void BindFiles(InterfaceClass& si) {
    si.Method("ImportEPS", kOutside<&SI::ImportEPS>)
        .Method("AppDir", &SI::AppDir)
        .Method("BeginFileListing", &SI::BeginFileListing, {true})
        .Method("GetNextFile", &SI::GetNextFile)
        .Method("LoadDocument", &SI::LoadDocument)
        .Method("DestroyDocument", DestroyDocument)
        .Method("OpenZelkoPalette", &SI::OpenZelkoPalette)
        .Method("EditCameraStopPoint", &SI::EditCameraStopPoint)
        .Method("EditObjectStopPoint", &SI::EditObjectStopPoint)
        .Method("FileNew", kOutside<&SI::FileNew>)
        .Method("FileOpen", kOutside<&SI::FileOpen>)
        .Method("FileSave", kOutside<&SI::FileSave>)
        .Method("FileSaveAs", kOutside<&SI::FileSaveAs>)
        .Method("FileImport", kOutside<&SI::FileImport>)
        .Method("FileRender", &SI::FileRender);
}

}  // namespace

// These belong to the module itself, so scripts call them without an interface object; NewKeyframe
// here is the free function taking one int, apart from the method of that name. Localize copies
// its text into a std::string, so the result does not depend on how long the string behind
// Buffer() lives.
void BindScriptFunctions(LuaModule& vexo) {
    vexo.Function("Redraw", RedrawPlix)
        .Function("NewKeyframe", Pick<void(int)>(&NewKeyframe))
        .Function("Localize", [](const char* key) { return std::string(Localize(key).Buffer()); });
}

// All six helpers add to this one class object. InsertText is the only method name registered
// twice, and its two forms must stay in their order.
void BindScriptInterface(LuaModule& vexo) {
    InterfaceClass si(vexo, "ScriptInterface");
    BindFields(si);
    BindState(si);
    BindLayers(si);
    BindShapes(si);
    BindCounts(si);
    BindFiles(si);
}

// The four value types each have a setter and a getter, bound directly and without defaults.
// Script::LoadPrefs and Script::SavePrefs hand an object of this class to a script.
void BindScriptPrefs(LuaModule& vexo) {
    LuaClass<ScriptPrefs>(vexo, "ScriptPrefs")
        .Method("SetBool", &ScriptPrefs::SetBool)
        .Method("GetBool", &ScriptPrefs::GetBool)
        .Method("SetInt", &ScriptPrefs::SetInt)
        .Method("GetInt", &ScriptPrefs::GetInt)
        .Method("SetFloat", &ScriptPrefs::SetFloat)
        .Method("GetFloat", &ScriptPrefs::GetFloat)
        .Method("SetString", &ScriptPrefs::SetString)
        .Method("GetString", &ScriptPrefs::GetString);
}
