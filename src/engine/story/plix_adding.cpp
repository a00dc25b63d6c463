/*
 * Creates and duplicates pages and panels in a document's layer tree. Pages are children of one
 * switch layer, whose value at frame 0 names the page that shows. Adding a page also adds its
 * first panel, and AddPanel in turn builds on AddEmptyPanel, which supplies the named group and
 * the shape layer that the rectangle is then drawn in. When a page is added or duplicated, the
 * camera moves of the page being left are saved before the switch changes, and those of the new
 * page are restored after it.
 */
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/story/panel_shape.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

constexpr float kFirstPanelWidth = 2;
constexpr float kFirstPanelHeight = 1.5f;

std::unique_ptr<VexoLayer> NewNamedLayer(int type, const char* name) {
    std::unique_ptr<VexoLayer> layer = VexoLayer::CreateLayer(type);
    layer->SetName(name);
    layer->SetScaleCompensation(VexoGlobals::ScaleCompensation);
    return layer;
}

/// For the next child of `parent`.
QK_String NumberedName(const char* keyAndDefault, const VexoLayer& parent) {
    // The number is the child count plus one, so a parent with three children gives 4. It is not
    // compared with the names in use, which is why AddPage passes the result to UniqueName.
    return QK_String(AppString(keyAndDefault)) + " " + std::to_string(parent.Children().size() + 1).c_str();
}

/// The panel after which a new one goes; null in a page without any.
VexoLayer* ReferencePanel(const VexoLayer& page) {
    // The current panel counts if it is a direct child of this very page; otherwise the page's
    // last panel is taken. Without panels the index asked for is -1.
    VexoLayer* current = PlixUtils::CurrentPanel(page.Doc());
    return current && current->Parent() == &page ? current
                                                 : PlixUtils::GetPanel(&page, PlixUtils::CountPanels(&page) - 1);
}

/// Puts a new panel a little right of and below another, so that both can be seen.
void PlaceBeside(VexoLayer& panel, const VexoLayer& other, QK_Vector2 size) {
    // Both positions are those at frame 0. A size of 2 by 1.5 moves the panel 0.5 to the right and
    // 0.375 down.
    panel.fTranslation.SetValue(0, other.fTranslation.GetValue(0) + QK_Vector2(size.x / 4, -size.y / 4));
    panel.fTranslation.SetCurFrame(panel.CurFrame());
}

}  // namespace

VexoLayer* PlixUtils::AddPage(VexoDoc* doc, float, float) {
    SwitchLayer* pages = PageSwitch(doc);
    if (!pages)
        return nullptr;
    // Has to run before the switch gets its new value, while CurrentPage still gives the page
    // being left.
    SavePageCameraMoves(doc, CurrentPage(doc));

    QK_String name = NumberedName("/PlixUtils/Scene=Scene", *pages);
    pages->UniqueName(name);
    VexoLayer* page = pages->AddLayer(NewNamedLayer(LT_GROUP, name), true);
    doc->SetSelLayer(page);
    AddPanel(page, kFirstPanelWidth, kFirstPanelHeight, true);
    // The switch refers to its child by name, so the page's name must be settled before this.
    pages->SetValue(0, page->Name());
    RestorePageCameraMoves(doc, page);
    SetPagePresentationMode(page, false);
    return page;
}

VexoLayer* PlixUtils::DuplicatePage(VexoDoc* doc, int index) {
    VexoLayer* page = GetPage(doc, index);
    if (!page)
        return nullptr;
    SavePageCameraMoves(doc, CurrentPage(doc));
    VexoLayer* copy = doc->DuplicateLayer(page, true);

    // The copy shows from the current frame on, but while editing one page has the whole timeline.
    SwitchLayer& pages = *PageSwitch(doc);
    pages.SwitchValues()->Clear(0);
    pages.SetValue(0, copy->Name());
    RestorePageCameraMoves(doc, copy);
    return copy;
}

VexoLayer* PlixUtils::AddEmptyPanel(VexoLayer* page, bool) {
    if (!IsPage(page))
        return nullptr;
    std::unique_ptr<VexoLayer> owned = NewNamedLayer(LT_GROUP, NumberedName("/PlixUtils/Panel=Panel", *page));
    // Looked up before the new group joins the page, or the group could be found as its own
    // reference.
    const VexoLayer* reference = ReferencePanel(*page);
    GroupLayer& parent = *AsGroup(page);
    GroupLayer* panel = AsGroup(reference ? parent.InsertLayer(std::move(owned), reference, true, true)
                                          : parent.AddLayer(std::move(owned), true));
    AddPanelShapeLayer(*panel);
    return panel;
}

VexoLayer* PlixUtils::AddPanel(VexoLayer* page, float width, float height, bool inheritStyle) {
    if (!IsPage(page))
        return nullptr;
    // Needed again here for the position, and fetched before AddEmptyPanel because afterwards the
    // last or current panel may be the new one.
    const VexoLayer* reference = ReferencePanel(*page);
    VexoLayer* panel = AddEmptyPanel(page);
    if (reference)
        PlaceBeside(*panel, *reference, {width, height});
    // The mesh exists because AddEmptyPanel has already added the shape layer.
    BuildPanelRectangle(*PanelMesh(panel), width, height);
    SetPanelInheritsDefaultStyle(panel, inheritStyle);
    return panel;
}

VexoLayer* PlixUtils::DuplicatePanel(VexoDoc* doc, VexoLayer* page, int index, bool offset) {
    VexoLayer* panel = GetPanel(page, index);
    VexoLayer* copy = doc ? doc->DuplicateLayer(panel, true) : nullptr;
    // A copy whose shape has no points gives an empty box and stays where it is. With bounds of 2
    // by 1 the copy goes 0.5 right and 0.25 down from the original.
    if (const QK_BBox bounds = PanelBounds(copy); offset && !bounds.IsEmpty())
        PlaceBeside(*copy, *panel, bounds.Extent().XY());
    return copy;
}
