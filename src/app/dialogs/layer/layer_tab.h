#pragma once

#include <functional>
#include <vector>

#include "app/dialogs/form/control_binding.h"

class LayerDlog;
class QK_CheckBox;
class QK_LayoutView;
class QK_Message;
class QK_TextControl;
class QK_View;
class VexoDoc;
class VexoLayer;

/// One page of the layer settings dialog. A tab builds its controls for the dialog's layer, fills them from it, and
/// writes what the user changed into every selected layer to which it applies.
///
/// The controls are bound once, when the page is built. Filling them takes what they then show as shown, so a store
/// writes a setting only when its control differs from that, unless the tab's "copy all" box is checked.
class LayerTab {
public:
    explicit LayerTab(LayerDlog& dialog) : fDialog(dialog) {}
    virtual ~LayerTab() = default;
    LayerTab(const LayerTab&) = delete;
    LayerTab& operator=(const LayerTab&) = delete;

    /// A localised key and its default text.
    virtual const char* Label() const = 0;
    /// The page, which the caller owns.
    QK_View* Build();
    /// From the dialog's layer. The dialog takes the controls as shown once every tab is filled.
    virtual void Fill() = 0;
    void TakeShown() { fBindings.Rebase(); }
    /// Puts each number that is out of range at the bound that it passes. False when any was.
    virtual bool Validate() { return true; }
    /// `targets` are the selected layers, the dialog's own last. Returns how many settings were written.
    int Store(const std::vector<VexoLayer*>& targets);
    /// A control's message. False when the tab does not take it.
    virtual bool HandleControl(int /*code*/, QK_Message& /*message*/) { return false; }

    ControlBindings& Bindings() { return fBindings; }
    bool CopiesAll() const;

protected:
    /// Adds the tab's controls to the page, a column.
    virtual void AddControls(QK_LayoutView& page) = 0;
    /// After the bound values were written, with the same targets. Returns how many more settings it wrote.
    virtual int AfterStore() { return 0; }
    /// The label of the copy-all box, which shows only when several layers are selected.
    virtual const char* CopyAllLabel() const = 0;
    /// A copy-all box below the controls; false for a tab that places it itself.
    virtual bool CopyAllBelow() const { return true; }
    void AddCopyAllBox(QK_LayoutView& page);

    VexoDoc* Doc() const;
    /// The dialog's layer, to which the other targets are compared.
    VexoLayer* Primary() const;
    /// The document's frame height in pixels, by which lengths are shown.
    float Height() const;
    const std::vector<VexoLayer*>& Targets() const { return *fTargets; }
    /// Each target for which `applies` holds.
    void ForEach(const std::function<bool(VexoLayer&)>& applies, const std::function<void(VexoLayer&)>& write) const;

    LayerDlog& fDialog;
    ControlBindings fBindings;
    QK_CheckBox* fCopyAll = nullptr;

private:
    const std::vector<VexoLayer*>* fTargets = nullptr;  ///< During a store only.
};

// Controls as the tabs make them.

/// Fixes the size that a layout gives the view.
void SetSize(QK_View& view, int width, int height);

/// An integer field, unsigned unless `negative`.
QK_TextControl* NewIntField(int width, bool negative = false, int message = 0);
QK_TextControl* NewFloatField(int width, bool negative);

/// Round to nearest, halves away from zero, as pixels are shown.
int RoundToPixels(float value);
int ClampedPixels(float value, int most);
