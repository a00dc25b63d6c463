#pragma once

#include <vector>

class VexoDoc;
class VexoLayer;

/// What has to catch up after an edit. The bits act in this order.
enum RefreshFlags : unsigned {
    kRefreshNothing = 0,
    kRefreshFrame = 1 << 0,      ///< The document works out its current frame again.
    kRefreshSelection = 1 << 1,  ///< Msg::LayersChanged
    kRefreshViews = 1 << 2,      ///< Msg::RedrawViews
    kRefreshPanels = 1 << 3,     ///< Msg::RefreshPanels
    kRefreshControls = 1 << 4,   ///< Msg::RefreshControls
    kAnnounceLayers = 1 << 5,    ///< NOTIFY_DOCUMENT_CHANGED

    kAfterValueChange = kRefreshViews | kRefreshPanels,
    kAfterKeyChange = kRefreshFrame | kAfterValueChange,
    kAfterAddOrRemove = kRefreshSelection | kRefreshPanels | kAnnounceLayers,
};

/// Sends the refresh messages through the current AppHost. `doc` may be null.
void RefreshAfterEdit(VexoDoc* doc, unsigned flags);

/// Takes the document to frame 0 and back, so that every layer works out its place anew; one that carries only the
/// orders of sorting by depth goes to its frame again as a render does (`ReachFrameAgain`).
void ReevaluateFromStart(VexoDoc& doc);

/// What an undo step holds, besides the camera and the document's other own properties.
class UndoStep {
public:
    /// With all that is in it. Null is the whole document.
    static UndoStep Of(VexoLayer* layer) { return {Kind::Layer, false, layer}; }
    /// Without its children.
    static UndoStep OfLayerAlone(VexoLayer* layer) { return {Kind::Layer, true, layer}; }
    static UndoStep OfSelection() { return {Kind::Selection, false, nullptr}; }
    static UndoStep OfSelectedLayersAlone() { return {Kind::Selection, true, nullptr}; }
    /// The innermost group that has all of these inside it, for an edit that reaches across panels.
    static UndoStep Around(const std::vector<VexoLayer*>& layers);

    void Record(VexoDoc& doc) const;

private:
    enum class Kind { Layer, Selection };

    UndoStep(Kind kind, bool shallow, VexoLayer* layer) : fKind(kind), fShallow(shallow), fLayer(layer) {}

    Kind fKind;
    bool fShallow;
    VexoLayer* fLayer;
};

/// Brackets a change to a document: the lock check, the undo step and the dirty flag when it is made, and the refresh
/// when it goes out of scope. It is false, and does none of that, without a document or when the check fails.
///
///     UndoableEdit edit(doc, page, kAfterAddOrRemove);
///     if (edit)
///         PlixUtils::AddPanel(page, 2, 1.5f, true);
class [[nodiscard]] UndoableEdit {
public:
    /// `layer` must exist and be unlocked, or the user is told why not. The step holds it with all that is in it.
    UndoableEdit(VexoDoc* doc, VexoLayer* layer, unsigned refresh)
        : UndoableEdit(doc, layer, UndoStep::Of(layer), refresh) {}
    /// The same check of `guarded`, with another step.
    UndoableEdit(VexoDoc* doc, VexoLayer* guarded, const UndoStep& step, unsigned refresh);
    /// No check.
    UndoableEdit(VexoDoc* doc, const UndoStep& step, unsigned refresh);
    UndoableEdit(const UndoableEdit&) = delete;
    UndoableEdit& operator=(const UndoableEdit&) = delete;
    ~UndoableEdit();

    explicit operator bool() const { return fDoc != nullptr; }

private:
    VexoDoc* fDoc;
    unsigned fRefresh;
};
