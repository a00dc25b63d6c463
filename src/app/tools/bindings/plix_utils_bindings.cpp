/*
 * Gives scripts the functions of PlixUtils as functions of one class. Most of them pass through
 * kNil, which rebuilds a function's signature at compile time so that pointers to objects may be
 * nil. A few are replaced by local versions, either to measure pages as they are shown or to offer
 * a shorter parameter list. BindPlixUtils creates the class and hands it to four helpers, each of
 * which adds one group of functions.
 */
#include <type_traits>

#include "app/tools/bindings/plix_families.h"
#include "engine/document/vexo_doc.h"
#include "engine/insert_text_params.h"
#include "engine/layer/text/text_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/story/shown_page.h"

namespace {

/// nil reaches a pointer to a document or layer as null, which every function of PlixUtils takes.
template <class T>
struct OrNil {
    using Type = T;
};

// Chosen only for pointers to class types. `const VexoDoc*` becomes LuaNullable<VexoDoc>, with the
// const removed, while `const char*`, int and bool keep their own type through the general
// template above.
template <class T>
requires std::is_class_v<T>
struct OrNil<T*> {
    using Type = LuaNullable<std::remove_const_t<T>>;
};

// Left without a definition, so that anything other than a plain function pointer fails to compile
// instead of being bound wrongly. Static member functions fit, because their address is a plain
// function pointer.
template <auto kFunction>
struct NilAccepting;

// Splits the function's type into its result and parameters, so that OrNil can be applied to each
// parameter in turn.
template <class Result, class... Parameters, Result (*kFunction)(Parameters...)>
struct NilAccepting<kFunction> {
    // A function `int f(const VexoDoc*, int)` gets a Call of the form `int(LuaNullable<VexoDoc>,
    // int)`. Each nullable argument converts back to a raw pointer as it is handed on.
    static Result Call(typename OrNil<Parameters>::Type... arguments) { return kFunction(arguments...); }
};

/// A page is measured as the window shows it, with the camera moves of the one being edited.
int ShownLayerDuration(VexoLayer* layer, bool ignoreOpacity) {
    // For a page, ignoreOpacity has no effect: it is passed on only for other layers.
    return PlixUtils::IsPage(layer) ? ShownPageDuration(layer) : PlixUtils::LayerDuration(layer, ignoreOpacity);
}

/// The function, with its pointers to objects accepting nil.
template <auto kFunction>
inline constexpr auto kNil = &NilAccepting<kFunction>::Call;

using U = PlixUtils;
using Utils = LuaClass<PlixUtils>;

// PageDuration uses the same ShownPageDuration as ShownLayerDuration does, so a script gets one
// answer for a page whether it asks by PageDuration or by LayerDuration. SetPageBounds can be
// called but does nothing, so scripts that use it keep running and PageBounds is not affected by
// it.
void BindPages(Utils& utils) {
    utils.ClassFunction("IsPlixDocument", kNil<&U::IsPlixDocument>)
        .ClassFunction("CountPages", kNil<&U::CountPages>)
        .ClassFunction("GetPage", kNil<&U::GetPage>)
        .ClassFunction("CurrentPageID", kNil<&U::CurrentPageID>)
        .ClassFunction("SetCurrentPage", kNil<&U::SetCurrentPage>)
        .ClassFunction("CurrentPage", kNil<&U::CurrentPage>)
        .ClassFunction("ParentPage", kNil<&U::ParentPage>)
        .ClassFunction("IsPage", kNil<&U::IsPage>)
        .ClassFunction("PageBounds", kNil<&U::PageBounds>)
        // A page's rectangle is fixed; it only grows to hold what is on it.
        .ClassFunction("SetPageBounds", [](LuaNullable<VexoLayer>, QK_BBox) {})
        .ClassFunction("PageDuration", kNil<&ShownPageDuration>)
        .ClassFunction("DuplicatePage", kNil<&U::DuplicatePage>)
        .ClassFunction("IsPageInPresentationMode", kNil<&U::IsPageInPresentationMode>)
        .ClassFunction("SetPagePresentationMode", kNil<&U::SetPagePresentationMode>)
        .ClassFunction("PageEnding", kNil<&U::PageEnding>)
        .ClassFunction("SetPageEnding", kNil<&U::SetPageEnding>);
}

// A braced list after a function holds defaults for its last parameters. PanelDuration, for
// example, may be called without its final flag, which is then false, and PanelBoundsWithTransform
// without its final number, which is then 0.
void BindPanels(Utils& utils) {
    utils.ClassFunction("CountPanels", kNil<&U::CountPanels>)
        .ClassFunction("GetPanel", kNil<&U::GetPanel>)
        .ClassFunction("ParentPanel", kNil<&U::ParentPanel>)
        .ClassFunction("CurrentPanelID", kNil<&U::CurrentPanelID>)
        .ClassFunction("CurrentPanel", kNil<&U::CurrentPanel>)
        .ClassFunction("IsPanel", kNil<&U::IsPanel>)
        .ClassFunction("PanelBounds", kNil<&U::PanelBounds>)
        .ClassFunction("PanelBoundsWithTransform", kNil<&U::PanelBoundsWithTransform>, {0})
        .ClassFunction("PanelMaskLayer", kNil<&U::PanelMaskLayer>)
        .ClassFunction("DocFrameToPanelFrame", kNil<&U::DocFrameToPanelFrame>)
        .ClassFunction("PanelFrameToDocFrame", kNil<&U::PanelFrameToDocFrame>)
        .ClassFunction("PanelDuration", kNil<&U::PanelDuration>, {false})
        .ClassFunction("SetPanelDuration", kNil<&U::SetPanelDuration>)
        .ClassFunction("DuplicatePanel", kNil<&U::DuplicatePanel>)
        .ClassFunction("ArrangePanelIn3D", kNil<&U::ArrangePanelIn3D>)
        .ClassFunction("SplitPanels", kNil<&U::SplitPanels>)
        .ClassFunction("SplitsPanels", kNil<&U::SplitsPanels>)
        .ClassFunction("CutPanels", kNil<&U::CutPanels>)
        .ClassFunction("SnapPanelToGrid", kNil<&U::SnapPanelToGrid>)
        .ClassFunction("PanelInheritsDefaultStyle", kNil<&U::PanelInheritsDefaultStyle>)
        .ClassFunction("SetPanelInheritsDefaultStyle", kNil<&U::SetPanelInheritsDefaultStyle>)
        .ClassFunction("IsPanelOvalShaped", kNil<&U::IsPanelOvalShaped>);
}

// LayerDuration is bound to the local ShownLayerDuration, not to the function of that name in
// PlixUtils; binding the latter would lose the special case for pages. The durations of panels and
// floaters come straight from PlixUtils.
void BindFloatersAndLayers(Utils& utils) {
    utils.ClassFunction("CountFloaters", kNil<&U::CountFloaters>)
        .ClassFunction("GetFloater", kNil<&U::GetFloater>)
        .ClassFunction("IsFloater", kNil<&U::IsFloater>)
        .ClassFunction("FloaterBounds", kNil<&U::FloaterBounds>)
        .ClassFunction("FloaterBoundsWithTransform", kNil<&U::FloaterBoundsWithTransform>)
        .ClassFunction("FloaterDuration", kNil<&U::FloaterDuration>, {false})
        .ClassFunction("SetFloaterDuration", kNil<&U::SetFloaterDuration>)
        .ClassFunction("LayerBounds", kNil<&U::LayerBounds>)
        .ClassFunction("LayerBoundsWithTransform", kNil<&U::LayerBoundsWithTransform>, {0})
        .ClassFunction("LayerBoundsWithTransformNoCamera", kNil<&U::LayerBoundsWithTransformNoCamera>, {0})
        .ClassFunction("LayerDuration", kNil<&ShownLayerDuration>, {false})
        .ClassFunction("IsImmuneToAutoCamera", kNil<&U::IsImmuneToAutoCamera>)
        .ClassFunction("SetImmuneToAutoCamera", kNil<&U::SetImmuneToAutoCamera>)
        .ClassFunction("SetKeyframeSynchronization", kNil<&U::SetKeyframeSynchronization>)
        .ClassFunction("IsKeyframeSynchronizationOn", kNil<&U::IsKeyframeSynchronizationOn>)
        .ClassFunction("SynchronizeKeyframes", kNil<&U::SynchronizeKeyframes>)
        .ClassFunction("IsAnimatable", kNil<&U::IsAnimatable>)
        .ClassFunction("SetAnimatable", kNil<&U::SetAnimatable>);
}

// A script gives only the document and the path. The other three arguments are fixed here, so a
// change to them affects every script that adds media.
VexoLayer* AddMedia(LuaNullable<VexoDoc> doc, const char* path) {
    return PlixUtils::AddMedia(doc, path, true, nullptr, false);
}

// Limits scripts to these two arguments, either of which may be nil.
VexoLayer* AddTextLayer(LuaNullable<VexoDoc> doc, LuaNullable<InsertTextParams> params) {
    return PlixUtils::AddTextLayer(doc, params);
}

// AddMedia and AddTextLayer are the wrappers above; they take LuaNullable already and so need no
// kNil. AddPanel and AddEmptyPanel use true for their last argument when a script leaves it out.
void BindAdding(Utils& utils) {
    utils.ClassFunction("AddPage", kNil<&U::AddPage>)
        .ClassFunction("AddPanel", kNil<&U::AddPanel>, {true})
        .ClassFunction("AddEmptyPanel", kNil<&U::AddEmptyPanel>, {true})
        .ClassFunction("AddMedia", AddMedia)
        .ClassFunction("AddTextLayer", AddTextLayer)
        .ClassFunction("FitTextInPanel", kNil<&U::FitTextInPanel>)
        .ClassFunction("DeselectAllKeys", kNil<&U::DeselectAllKeys>)
        .ClassFunction("DeleteSelectedKeys", kNil<&U::DeleteSelectedKeys>);
}

}  // namespace

// The helpers add to the same class object and share no function name, so none replaces what
// another has registered.
void BindPlixUtils(LuaModule& vexo) {
    Utils utils(vexo, "PlixUtils");
    BindPages(utils);
    BindPanels(utils);
    BindFloatersAndLayers(utils);
    BindAdding(utils);
}
