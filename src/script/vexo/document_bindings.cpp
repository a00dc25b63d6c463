/*
 * Registers the document and its layer comps for scripts. Most methods are bound straight to
 * `VexoDoc`, and the small functions at the top stand in where ownership, nil or a fixed argument
 * needs care. Styles and comps are owned by the document, so adding makes a copy, and removing
 * first cuts the script's references to the object that is about to die. One class object passes
 * through three helpers, which all add to the same script class.
 */
#include "engine/document/layer_comp.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/style/m_style.h"
#include "script/vexo/layer_script.h"
#include "script/vexo/vexo_families.h"

namespace {

using DocClass = LuaClass<VexoDoc>;

// Every style and comp that a script can name has an owner already, so the document gets a copy.

void AddCopyOfStyle(VexoDoc& self, M_Style& style) {
    // Wrapping the script's own pointer in a `unique_ptr` would give the style two owners and
    // destroy it twice. The copy is built with the document's path, and later changes to the
    // script's style do not reach it.
    self.AddStyle(std::make_unique<M_Style>(style, self.Path()));
}

void AddCopyOfComp(VexoDoc& self, LuaNullable<const LayerComp> comp) {
    // A nil comp is quietly ignored; without the test it would be dereferenced.
    if (comp)
        self.AddLayerComp(std::make_unique<LayerComp>(*comp));
}

void RemoveStyle(VexoDoc& self, M_Style* style, VexoLayer* layer, lua_State* state) {
    // The document gives up ownership here, and `removed` destroys the style at the end of the if
    // statement. Detaching inside it, while the object still exists, keeps script variables from
    // pointing at freed memory. If nothing comes back, there is nothing to detach.
    if (const auto removed = self.RemoveStyle(style, layer))
        LuaDetach(state, removed.get());
}

void DeleteLayerComp(VexoDoc& self, int index, lua_State* state) {
    // Here the document destroys the comp itself, so the order is the reverse of `RemoveStyle`:
    // find the comp and detach it first, then delete. After the deletion the index may name
    // another comp or none. When no comp is found, the detach is skipped and the index still goes
    // to the document.
    if (const LayerComp* comp = self.GetLayerComp(index))
        LuaDetach(state, comp);
    self.DeleteLayerComp(index);
}

void ApplyLayerComp(VexoDoc& self, LayerComp* comp, LayerCompState compState, VexoLayer* layer) {
    // Without a layer the shorter call is made, so the C++ side picks its own meaning for a
    // missing layer instead of being handed a null one.
    if (layer)
        self.ApplyLayerComp(comp, compState, layer);
    else
        self.ApplyLayerComp(comp, compState);
}

VexoLayer* DuplicateLayer(VexoDoc& self, VexoLayer* layer) {
    // Scripts cannot choose the second argument; it is true for each duplicate they make.
    return self.DuplicateLayer(layer, true);
}

void BindLayers(DocClass& doc) {
    // `kAcceptingNil` marks the methods where a script may pass nil for a layer, for instance to
    // ask whether it is valid. `DuplicateLayer`, `Undo` and `Redo` are also wrapped in
    // `kOutsideLayerScript`, which has to stay outermost so that it decides before the call is
    // made. The pose methods answer to two names each, and both names must stay for scripts that
    // use either.
    doc.Method("CountLayers", &VexoDoc::CountLayers)
        .Method("Layer", &VexoDoc::Layer)
        .Method("LayerByName", &VexoDoc::LayerByName)
        .Method("IsLayerValid", Pick<bool(const char*) const>(&VexoDoc::IsLayerValid))
        .Method("IsLayerValid", kAcceptingNil<Pick<bool(const VexoLayer*) const>(&VexoDoc::IsLayerValid)>)
        .Method("ClearSecondarySelection", &VexoDoc::ClearSecondarySelection, {nullptr})
        .Method("CountSelectedLayers", &VexoDoc::CountSelectedLayers, {nullptr})
        .Method("GetSelectedLayer", &VexoDoc::GetSelectedLayer)
        .Method("LayerID", kAcceptingNil<&VexoDoc::LayerID>)
        .Method("LayerAbsoluteID", kAcceptingNil<&VexoDoc::LayerAbsoluteID>)
        .Method("LayerByAbsoluteID", &VexoDoc::LayerByAbsoluteID)
        .Method("DuplicateLayer", kOutsideLayerScript<DuplicateLayer>)
        .Method("DepthSort", &VexoDoc::DepthSort)
        .Method("Refresh", &VexoDoc::Refresh)
        .Method({"SetCurrentDocAction", "SetCurrentDocPose"}, &VexoDoc::SetCurrentDocPose)
        .Method({"CurrentDocAction", "CurrentDocPose"}, &VexoDoc::CurrentDocPose)
        .Method("PrepUndo", kAcceptingNil<&VexoDoc::PrepUndo>, {false})
        .Method("PrepMultiUndo", &VexoDoc::PrepMultiUndo, {false})
        .Method("Undo", kOutsideLayerScript<kAcceptingNil<&VexoDoc::Undo>>)
        .Method("Redo", kOutsideLayerScript<kAcceptingNil<&VexoDoc::Redo>>)
        .Method("IsUndoable", &VexoDoc::IsUndoable)
        .Method("IsRedoable", &VexoDoc::IsRedoable)
        .Method("SetDirty", &VexoDoc::SetDirty)
        .Method("AnimDuration", &VexoDoc::AnimDuration)
        .Method("ClearAnimation", &VexoDoc::ClearAnimation)
        .Method("DeleteKeysAtFrame", &VexoDoc::DeleteKeysAtFrame);
}

void BindProjectSettings(DocClass& doc) {
    // `Metadata` and `GlobalRenderStyle` use `kGivingPart` because they hand out a piece of the
    // document and not a separate value. Width and height have no setters of their own; `SetShape`
    // is bound for that.
    doc.Method("Path", &VexoDoc::Path, {nullptr})
        .Method("Name", &VexoDoc::Name)
        .Method("Width", &VexoDoc::Width)
        .Method("Height", &VexoDoc::Height)
        .Method("SetShape", &VexoDoc::SetShape)
        .Method("AspectRatio", &VexoDoc::AspectRatio)
        .Method("StartFrame", &VexoDoc::StartFrame)
        .Method("SetStartFrame", &VexoDoc::SetStartFrame)
        .Method("EndFrame", &VexoDoc::EndFrame)
        .Method("SetEndFrame", &VexoDoc::SetEndFrame)
        .Method("Fps", &VexoDoc::Fps)
        .Method("SetFps", &VexoDoc::SetFps)
        .Method("Metadata", kGivingPart<&VexoDoc::Metadata>)
        .Method("BackCol", &VexoDoc::BackCol)
        .Method("SetBackCol", &VexoDoc::SetBackCol)
        .Method("NoiseGrain", &VexoDoc::NoiseGrain)
        .Method("SetNoiseGrain", &VexoDoc::SetNoiseGrain)
        .Method("Allow3D", &VexoDoc::Allow3D)
        .Method("SetAllow3D", &VexoDoc::SetAllow3D)
        .Method("StereoSeparation", &VexoDoc::StereoSeparation)
        .Method("SetStereoSeparation", &VexoDoc::SetStereoSeparation)
        .Method("GlobalRenderStyle", kGivingPart<&VexoDoc::GlobalRenderStyle>)
        .Method("IsOutsideViewEnabled", &VexoDoc::IsOutsideViewEnabled)
        .Method("GetOutsideViewMatrix", &VexoDoc::GetOutsideViewMatrix)
        .Method("GetCameraMatrix", &VexoDoc::GetCameraMatrix)
        .Method("GetCameraDirection", &VexoDoc::GetCameraDirection)
        .Field("fCameraTrack", &VexoDoc::fCameraTrack)
        .Field("fCameraZoom", &VexoDoc::fCameraZoom)
        .Field("fCameraRoll", &VexoDoc::fCameraRoll)
        .Field("fCameraPanTilt", &VexoDoc::fCameraPanTilt)
        .Field("fTimelineMarkers", &VexoDoc::fTimelineMarkers);
}

void BindStylesAndComps(DocClass& doc) {
    // `RemoveStyle` and `DeleteLayerComp` end in a `lua_State*` that is not a script argument, so
    // the {nullptr} of `RemoveStyle` stands for `layer`. For `ApplyLayerComp` the same default
    // leads to the call without a layer. `Style` takes either an index or a name.
    doc.Method("CountStyles", &VexoDoc::CountStyles)
        .Method("Style", Pick<M_Style*(int) const>(&VexoDoc::Style))
        .Method("Style", Pick<M_Style*(const char*) const>(&VexoDoc::Style))
        .Method("AddStyle", AddCopyOfStyle)
        .Method("RemoveStyle", RemoveStyle, {nullptr})
        .Method("RelinkStyles", [](VexoDoc& self, VexoLayer* layer) { self.RelinkStyles(layer); }, {nullptr})
        .Method("RenameStyle", &VexoDoc::RenameStyle, {nullptr})
        .Method("IsStyleUsed", &VexoDoc::IsStyleUsed, {nullptr})
        .Method("CountLayerComps", &VexoDoc::CountLayerComps)
        .Method("GetLayerComp", &VexoDoc::GetLayerComp)
        .Method("AddLayerComp", AddCopyOfComp)
        .Method("DeleteLayerComp", DeleteLayerComp)
        .Method("SortLayerComps", &VexoDoc::SortLayerComps)
        .Method("CleanLayerComps", &VexoDoc::CleanLayerComps)
        .Method("ApplyLayerComp", ApplyLayerComp, {nullptr});
}

}  // namespace

void BindDocument(LuaModule& vexo) {
    LuaClass<LayerComp>(vexo, "LayerComp")
        .Method("Name", &LayerComp::Name)
        .Method("SetName", &LayerComp::SetName)
        .Method("AddLayer", &LayerComp::AddLayer)
        .Method("RemoveLayer", &LayerComp::RemoveLayer)
        .Method("RemoveAllLayers", &LayerComp::RemoveAllLayers)
        .Method("ContainsLayer", &LayerComp::ContainsLayer)
        .Method("CountLayers", &LayerComp::CountLayers);
    DocClass doc(vexo, "VexoDoc");
    BindLayers(doc);
    BindProjectSettings(doc);
    BindStylesAndComps(doc);
}
