/*
 * Edits one effect through a working copy and sends each change on to the target effect and the
 * selected shapes. A control's message leads to UpdatePreview, which corrects the numbers, stores
 * them in the copy, redraws the picture and calls ApplyStyle. Effects are copied by saving to
 * memory and loading again, so both sides must be of one kind. If the document has a drawing
 * layer, a document preview starts with the dialog, and OnEndDialog turns it into an undo step or
 * cancels it.
 */
#include "app/dialogs/effects/style_dlog.h"

#include <algorithm>

#include "app/commands/import_kinds.h"
#include "app/dialogs/effects/gradient_bar.h"
#include "base/io/qk_mem_stream.h"
#include "base/message/qk_notification_center.h"
#include "base/text/app_strings.h"
#include "engine/document/document_codes.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/style/effects/texture_effect.h"
#include "engine/style/shape_style_factory.h"
#include "engine/vexo_globals.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"
#include "media/image/qk_image_io.h"

namespace {

VexoLayer* DrawingLayerOf(const VexoDoc* doc) {
    return doc ? doc->DrawingLayer() : nullptr;
}

int EditedFrame(const VexoDoc* doc) {
    return DrawingLayerOf(doc) ? DrawingLayerOf(doc)->CurFrame() : 0;
}

// An effect that does not follow the layer is keyed at the document's frame, one that does at the
// drawing layer's. Without a document, or without a layer to follow, the frame is 0.
int KeyedFrame(const DescribedEffect& effect, const VexoDoc* doc) {
    return doc && !effect.Description().fFollowsLayer ? doc->CurFrame() : EditedFrame(doc);
}

/// Between effects of one kind. The copy ends in the drawing layer's action, and at its frame.
void CopyEffect(M_ShapeStyle& from, M_ShapeStyle& to, VexoDoc* doc) {
    const char* docPath = doc ? doc->Path() : "";
    QK_MemStream stream;
    OpenForCopying(stream, doc);
    from.Save(&stream, docPath);
    stream.Rewind();
    to.Load(&stream, DrawingLayerOf(doc) ? DrawingLayerOf(doc)->CurrentPose() : "", docPath);
    to.SetCurFrame(EditedFrame(doc));
}

std::unique_ptr<DescribedEffect> WorkingCopyOf(DescribedEffect& effect, VexoDoc* doc) {
    // The cast relies on the factory making a DescribedEffect for the style ID of one. The release
    // hands ownership to the returned pointer.
    std::unique_ptr<DescribedEffect> copy(static_cast<DescribedEffect*>(CreateShapeStyle(effect.StyleID()).release()));
    CopyEffect(effect, *copy, doc);
    return copy;
}

}  // namespace

// The form edits the working copy, so fWorkingCopy must stay declared before fForm: members are
// initialised in the order of their declaration.
StyleDlog::StyleDlog(QK_Wnd* owner, VexoDoc* doc, const PreviewShape& shape, DescribedEffect& target)
    : QK_Dialog(AppString(target.Description().fTitle), owner),
      fDoc(doc),
      fShape(shape),
      fTarget(target),
      fWorkingCopy(WorkingCopyOf(target, doc)),
      fForm(*fWorkingCopy, doc ? doc->Height() : VexoGlobals::ProjHeight, KeyedFrame(target, doc)),
      fPreviewing(DrawingLayerOf(doc) != nullptr) {
    if (fPreviewing)
        doc->BeginPreviewingChanges(doc->DrawingLayer());
}

StyleDlog::~StyleDlog() = default;

void StyleDlog::OnPreModal() {
    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, {8, 8});
    layout->PushH();
    fPreview = new EffectPreview(fShape, *fWorkingCopy, fDoc);
    layout->AddChildWithOptions(fPreview, ALIGN_TOP);
    layout->AddPadding(24);
    layout->PushV(ALIGN_TOP, 2);
    fForm.AddControls(*layout);
    layout->Pop();
    layout->Pop();
    AddStandardOKAndCancelButtons(layout);
    AddChild(layout);
}

void StyleDlog::UpdateData(bool save) {
    // Loading needs no work, since the controls start with the effect's values when they are made.
    if (save)
        fForm.Store();
}

void StyleDlog::HandleMessage(QK_Message* message) {
    // Menu choices arrive as 8000 to 8003, which gives 0 to 3 here. The negative kChooseFile falls
    // outside that range.
    const int choice = message->fWhat - EffectForm::kFirstMenuChoice;
    if (message->fWhat == EffectForm::kChooseFile)
        ChooseFile(*message);
    else if (message->fWhat == EffectForm::kChanged || (choice >= 0 && choice < EffectForm::kMostMenuChoices))
        UpdatePreview();
    else
        QK_Dialog::HandleMessage(message);
}

void StyleDlog::OnKeyDown(int key, unsigned modifiers, int rawKey) {
    if (Bar() && (key == KEY_BACKSPACE || key == KEY_DELETE))
        Bar()->DeleteSelectedStop();
    else
        QK_Dialog::OnKeyDown(key, modifiers, rawKey);
}

/// The file dialog answers with the same message, and a path.
void StyleDlog::ChooseFile(const QK_Message& message) {
    // The cast holds only for a TextureEffect, so no other effect's form may send kChooseFile.
    auto& texture = static_cast<TextureEffect&>(*fWorkingCopy);
    if (message.HasKey("path")) {
        texture.fPath = message.GetString("path");
        // Media loaded from the former path must not outlast it, or the preview could go on
        // showing the old file.
        texture.ReleaseMedia();
        return UpdatePreview();
    }
    QK_String patterns = QK_ImageIo::ReadFormatList;
    if (texture.StyleID() == kStyleTexture2)
        patterns = patterns + ";*.psd;*.tif;*.tiff;" + kMoviePatterns;
    QK_App::OpenFileDialog(DialogWnd(), "Open", this, EffectForm::kChooseFile, nullptr, patterns);
}

void StyleDlog::UpdatePreview() {
    // Numbers are brought into range before they are stored. The result is not needed, as the
    // update goes on either way.
    ValidateData();
    UpdateData(true);
    fPreview->Redraw();
    ApplyStyle();
}

void StyleDlog::ApplyStyle() {
    CopyEffect(*fWorkingCopy, fTarget, fDoc);
    ApplyStyleToAllShapes(&fTarget, fDoc);
    if (auto* texture = dynamic_cast<TextureEffect*>(&fTarget)) {
        texture->ReleaseMedia();
        QK_NotificationCenter::SharedCenter()->PostNotification(NOTIFY_DOCUMENT_CHANGED);
    }
}

void StyleDlog::OnEndDialog(int code) {
    // Clearing the flag makes sure that the preview is ended only once.
    const bool previewing = std::exchange(fPreviewing, false);
    if (code != MSG_OK) {
        // Cancelling makes the document's effects anew, so fTarget must not be used from here on.
        if (previewing)
            fDoc->CancelPreview(false);
        return;
    }
    if (previewing)
        fDoc->ConvertPreviewToUndo();
    if (fDoc)
        fDoc->SetDirty();
    ApplyStyle();
}

void StyleDlog::ApplyStyleToAllShapes(M_ShapeStyle* effect, VexoDoc* doc) {
    const M_Mesh* mesh = effect && DrawingLayerOf(doc) ? DrawingLayerOf(doc)->VectorMesh() : nullptr;
    if (!mesh)
        return;
    constexpr std::array kSlots = {&M_Style::fFillEffect, &M_Style::fFillEffect2, &M_Style::fLineEffect};
    // The slot is found by the effect's address, not by its kind or settings, so an equal copy in
    // another shape does not count as a holder.
    const auto slotIn = [&](const M_Shape& shape) {
        return std::ranges::find_if(kSlots, [&](auto slot) { return (shape.fMyStyle.*slot).get() == effect; });
    };
    const auto holder =
        std::ranges::find_if(mesh->Shapes(), [&](const auto& shape) { return slotIn(*shape) != kSlots.end(); });
    if (holder == mesh->Shapes().end())
        return;

    for (const auto& shape : mesh->Shapes()) {
        // A shape that holds the effect must be skipped, because replacing its slot would destroy
        // the very effect being copied.
        if (!shape->fSelected || slotIn(*shape) != kSlots.end())
            continue;
        // This applies the member pointer found in the holder to another shape: an effect in the
        // holder's fFillEffect2 goes to this shape's fFillEffect2 and replaces what was there.
        // Each shape owns its copy.
        std::unique_ptr<M_ShapeStyle>& copy = shape->fMyStyle.**slotIn(**holder);
        copy = CreateShapeStyle(effect->StyleID());
        CopyEffect(*effect, *copy, doc);
    }
}
