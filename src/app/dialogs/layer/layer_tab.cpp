/*
 * Holds what the tabs share: building a page, storing it into the selected layers, and small
 * helpers for fields and pixel values. Build() lets the subclass add its controls first. Store()
 * publishes the target list in fTargets, runs the bound writers and AfterStore(), then clears it,
 * so ForEach() and Targets() depend on being called within a store.
 */
#include "app/dialogs/layer/layer_tab.h"

#include <algorithm>
#include <cmath>

#include "app/dialogs/layer_dlog.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kPagePadding = 8;
constexpr QK_Point kPageMargin(8, 8);

}  // namespace

QK_View* LayerTab::Build() {
    auto* page = new QK_LayoutView(LAYOUT_COLUMN, kPagePadding, kPageMargin);
    AddControls(*page);
    if (CopyAllBelow())
        AddCopyAllBox(*page);
    return page;
}

void LayerTab::AddCopyAllBox(QK_LayoutView& page) {
    // With a single layer fCopyAll stays null, which CopiesAll() reads as unchecked.
    if (!fDialog.IsMultiSelection())
        return;
    fCopyAll = new QK_CheckBox(AppString(CopyAllLabel()), 0);
    page.AddChild(fCopyAll);
}

bool LayerTab::CopiesAll() const {
    return fCopyAll && fCopyAll->Value();
}

int LayerTab::Store(const std::vector<VexoLayer*>& targets) {
    fTargets = &targets;
    int written = fBindings.Store(CopiesAll());
    // Runs while fTargets is still set, so that overrides can use ForEach() as well.
    written += AfterStore();
    fTargets = nullptr;
    return written;
}

VexoDoc* LayerTab::Doc() const {
    return fDialog.Doc();
}

VexoLayer* LayerTab::Primary() const {
    return fDialog.ShownLayer();
}

float LayerTab::Height() const {
    // The fallback of 1 keeps divisions by the height defined when there is no document.
    return Doc() ? float(Doc()->Height()) : 1.f;
}

void LayerTab::ForEach(const std::function<bool(VexoLayer&)>& applies,
                       const std::function<void(VexoLayer&)>& write) const {
    if (!fTargets)
        return;
    for (VexoLayer* target : *fTargets)
        if (target && applies(*target))
            write(*target);
}

QK_TextControl* NewIntField(int width, bool negative, int message) {
    return new QK_TextControl(width, "", message, negative ? FIELD_INT : FIELD_UINT);
}

QK_TextControl* NewFloatField(int width, bool negative) {
    return new QK_TextControl(width, "1000.00", 0, negative ? FIELD_FLOAT : FIELD_UFLOAT);
}

int RoundToPixels(float value) {
    // NaN and infinities give 0. The clamp below keeps the rest within int, where the conversion
    // would otherwise be undefined.
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp(std::round(value), -1e9f, 1e9f));
}

int ClampedPixels(float value, int most) {
    // With `most` 256, -3 gives 0 and 300 gives 256. `most` must not be negative.
    return std::clamp(RoundToPixels(value), 0, most);
}

void SetSize(QK_View& view, int width, int height) {
    view.SetShape(width, height);
    view.SetPreferredSize(width, height);
}
