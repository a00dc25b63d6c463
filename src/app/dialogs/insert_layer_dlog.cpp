/*
 * Lets the user tick top-level layers of a source document and brings them to a target document,
 * either by moving the layers themselves or by opening the snapshot dialog for each. UpdateData
 * fills the list with one box per row and, when saving, passes the chosen rows to Insert.
 * SourceLayerOfRow ties the two orders together: rows run from the top layer down, layer indices
 * from the bottom up. Insert takes the chosen layers out of the source document, so afterwards the
 * rows no longer match it.
 */
#include "app/dialogs/insert_layer_dlog.h"

#include <algorithm>
#include <cmath>

#include "app/dialogs/import_asset_dlog.h"
#include "app/messages.h"
#include "app/view/layer_preview.h"
#include "base/text/app_strings.h"
#include "base/util/uuid.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/style/m_style.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_list_entry.h"
#include "gui/widgets/qk_list_view.h"
#include "gui/widgets/qk_scrolling_view.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_screen.h"
#include "gui/window/qk_wnd.h"

namespace {

constexpr int kSelectionChanged = 8800;
constexpr int kCheckAll = 8801;
constexpr int kUncheckAll = 8802;
constexpr int kBoxClicked = 8803;
constexpr int kListSize = 256;
constexpr int kPreviewHeight = 256;
constexpr int kButtonWidth = 64;
constexpr QK_Point kMargin(DEFAULT_PADDING, DEFAULT_PADDING);

}  // namespace

// Gives the preview the shape of the source page at a fixed height of 256: a page of 800 by 600
// gets a width of 341.
int InsertLayerDlog::PreviewWidth(int sourceWidth, int sourceHeight, int screenWidth) {
    // The size comes from a file; a page that is not there has no shape to follow.
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return kPreviewHeight;
    const double width = std::round(double(kPreviewHeight) * sourceWidth / sourceHeight);
    // std::clamp needs an upper bound that is not below the lower one, so a screen width under 1
    // counts as 1. The product is taken in double because 256 times a huge width from a file could
    // overflow an int.
    return int(std::clamp(width, 1.0, double(std::max(screenWidth, 1))));
}

InsertLayerDlog::InsertLayerDlog(VexoDoc* target, VexoDoc* source, QK_Wnd* owner, bool import)
    : QK_Dialog(AppString("/Dialogs/InsertLayer/Title=Insert Object"), owner),
      fTarget(target),
      fSource(source),
      fImport(import) {
    RestoreLocation("InsertLayerDlog");
    fSource->SetCurFrame(1, true);
    // Insert moves these same layer objects, so a layer that was saved hidden is also set visible
    // for the target.
    for (const auto& layer : fSource->Layers())
        layer->SetVisible(true);

    fList = new QK_ListView(kSelectionChanged, kListSize, kListSize, FOLLOW_LEFT_TOP, LAYOUT_COLUMN, SCROLL_BOTH);
    fList->SetAllowsEmptySelection(false);
    fPreview = new LayerPreview(false);
    const int screenWidth = QK_Screen::MainScreenSafeBounds().Width();
    // The list and the paddings take their share of the screen first, and the preview gets at most
    // what is left.
    fPreview->SetShape(PreviewWidth(fSource->Width(), fSource->Height(), screenWidth - kListSize - 4 * DEFAULT_PADDING),
                       kPreviewHeight);

    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
    layout->PushH();
    layout->AddChild(fList);
    layout->AddChild(fPreview);
    layout->Pop();
    layout->PushH(ALIGN_RIGHT);
    fUncheckAll = new QK_Button(AppString("/Dialogs/InsertLayer/UncheckAll=Uncheck All"), kUncheckAll);
    layout->AddChild(fUncheckAll);
    layout->AddChild(new QK_Button(AppString("/Dialogs/InsertLayer/CheckAll=Check All"), kCheckAll));
    auto* cancel = new QK_Button(AppString("/Strings/Cancel=Cancel"), MSG_CANCEL, kButtonWidth);
    fOK = new QK_Button(AppString("/Strings/OK=OK"), MSG_OK, kButtonWidth, true);
    layout->AddChild(cancel);
    layout->AddChild(fOK);
    layout->Pop();
    SetKeyButtons(fOK, cancel);
    AddChild(layout);
    fOK->Enable(false);
    fUncheckAll->Enable(false);
}

// With five layers, row 0 is layer 4 and row 4 is layer 0. The count is read anew at each call, so
// a row keeps its layer when layers below it are removed, but not when one above it is.
VexoLayer* InsertLayerDlog::SourceLayerOfRow(int row) const {
    return fSource->Layer(fSource->CountLayers() - 1 - row);
}

// Works in both directions: saving inserts the chosen layers, and otherwise the list is filled
// from the source document.
void InsertLayerDlog::UpdateData(bool save) {
    if (save)
        return Insert(ChosenRows());
    fChecks.clear();
    for (int row = 0; row < fSource->CountLayers(); ++row) {
        auto* entry = new QK_ListEntry(fList, LAYOUT_ROW, DEFAULT_PADDING, kMargin);
        auto* check = new QK_CheckBox(SourceLayerOfRow(row)->Name(), kBoxClicked);
        entry->AddChild(check);
        // A box's place in fChecks is its row number, which ChosenRows relies on.
        fChecks.push_back(check);
        fList->AddEntry(entry, false);
    }
    fList->UpdateLayout();
    if (Window() && fSource->CountLayers() > 0)
        fPreview->SetLayer(fSource, SourceLayerOfRow(0));
    fList->Focus(true);
}

// The rows come out in ascending order, which Insert needs. A lone layer is chosen whatever its
// box says.
std::vector<int> InsertLayerDlog::ChosenRows() const {
    if (fSource->CountLayers() == 1)
        return {0};
    std::vector<int> rows;
    for (int row = 0; row < int(fChecks.size()); ++row)
        if (fChecks[row]->Value())
            rows.push_back(row);
    return rows;
}

void InsertLayerDlog::UpdateButtons() {
    const bool any = std::ranges::any_of(fChecks, [](const QK_CheckBox* check) { return check->Value(); });
    fOK->Enable(any);
    fUncheckAll->Enable(any);
}

void InsertLayerDlog::HandleMessage(QK_Message* message) {
    switch (message->fWhat) {
        case kSelectionChanged:
            if (fSource->CountLayers() == 1)
                fPreview->SetLayer(fSource, fSource->Layer(0));
            else if (const int row = fList->FirstSelectedItem(); row >= 0 && fSource->CountLayers() >= 2)
                fPreview->SetLayer(fSource, SourceLayerOfRow(row));
            break;
        case kCheckAll:
        case kUncheckAll:
            for (QK_CheckBox* check : fChecks)
                check->SetValue(message->fWhat == kCheckAll);
            // The boxes all agree now, so the buttons can follow the command without a look at
            // each box.
            fOK->Enable(message->fWhat == kCheckAll);
            fUncheckAll->Enable(message->fWhat == kCheckAll && !fChecks.empty());
            break;
        case kBoxClicked: UpdateButtons(); break;
        default: QK_Dialog::HandleMessage(message);
    }
}

// Has to run while the layers are still in the source document, which is asked whether they use a
// style. A style whose UUID the target already has is not copied, so the target's own version
// stays.
void InsertLayerDlog::CopyUsedStyles(const std::vector<VexoLayer*>& layers) {
    for (int index = fSource->CountStyles() - 1; index >= 0; --index) {
        M_Style* style = fSource->Style(index);
        const bool used =
            std::ranges::any_of(layers, [&](VexoLayer* layer) { return fSource->IsStyleUsed(style, layer); });
        if (used && !fTarget->Style(style->fUUID))
            fTarget->AddStyle(std::make_unique<M_Style>(*style, fTarget->Path()));
    }
}

void InsertLayerDlog::Insert(const std::vector<int>& rows) {
    if (rows.empty())
        return;
    VexoLayer* selected = fTarget->SelLayer();
    // The selection decides the place: its panel if it lies in one, otherwise its page. With no
    // selection the layers go to the current page, and without a page nothing is inserted.
    VexoLayer* page = selected ? PlixUtils::ParentPage(selected) : nullptr;
    if (!page)
        page = PlixUtils::CurrentPage(fTarget);
    if (!page)
        return;
    VexoLayer* panel = selected ? PlixUtils::ParentPanel(selected) : nullptr;
    auto* destination = static_cast<GroupLayer*>(panel ? panel : page);
    if (fImport)
        fTarget->PrepUndo(destination);

    std::vector<VexoLayer*> chosen;
    for (const int row : rows)
        chosen.push_back(SourceLayerOfRow(row));
    CopyUsedStyles(chosen);

    const int currentFrame = fTarget->CurFrame();
    int removed = 0;
    // Goes from the lowest chosen layer up, so that each removal leaves the remaining rows valid.
    // For rows 1 and 3 of five layers, row 3 is layer 1 and is taken out first. Row 1 is then
    // layer 2 of four, and adding the one removed gives 3, its index in the file.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        VexoLayer* source = SourceLayerOfRow(*row);
        // The snapshot dialog reads the file again, where the layers taken out before this one are still below it.
        const int fileIndex = fSource->LayerID(source) + removed++;
        fSource->SetCurFrame(0, true);
        std::unique_ptr<VexoLayer> layer = fSource->RemoveLayer(source);
        if (!layer)
            continue;
        if (currentFrame >= 2) {
            // From the current frame on: hidden at 0, shown from 1, and 1 then plays at the current frame.
            layer->fVisibility.SetValue(0, false);
            layer->fVisibility.SetValue(1, true);
            // At current frame 10 the offset is -9. Frames 0 and 1 skip this block, and the layer
            // keeps its own visibility and timing.
            layer->SetTimingOffset(1 - currentFrame);
        }
        // An import hands the layer itself to the target. Otherwise the layer is dropped at the
        // end of this turn, and the snapshot dialog loads its own copy from the source's path by
        // the file index.
        if (fImport) {
            // The same file can be inserted more than once, so the layer and a group's children
            // get new ids each time.
            layer->SetUUID(generateUUID());
            if (auto* group = dynamic_cast<GroupLayer*>(layer.get()))
                group->ResetChildLayerUUIDs();
            VexoLayer* added = destination->AddLayer(std::move(layer), true);
            fTarget->SetSelLayer(added);
            // Comes after both the styles and the layer have reached the target, as the links are
            // between the two.
            fTarget->RelinkStyles(nullptr, false);
            fTarget->SetDirty();
        } else if (ImportAssetDlog::VerifyCanMakeSnapshots()) {
            (new ImportAssetDlog(fSource->Path(), fTarget, Window(), fileIndex))->DoModal();
        }
    }
    // Sent once, after all layers are in. Snapshot runs need no message from here, since
    // HandleResult sends its own refresh for each new layer.
    if (fImport && Window()) {
        QK_Message changed(Msg::LayersChanged);
        Window()->HandleMessage(&changed);
        QK_Message refresh(Msg::RefreshPanels);
        Window()->HandleMessage(&refresh);
    }
}
