/*
 * Builds small documents in memory and takes them through text and back. NewLayer creates and
 * names, NewBoxLayer adds a rectangle, NewColoredBox fills it, and the switch scenes put such
 * boxes into a story page or a plain document. The document owns the layers, so the pointers
 * handed out last no longer than it does. DocumentText and ReadDocument are the two halves that
 * Reloaded joins.
 */
#include "documents.h"

#include <gtest/gtest.h>

#include "engine/document/layer_walk.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/story/panel_shape.h"
#include "engine/story/plix_utils.h"

VexoLayer* NewLayer(VexoDoc& doc, int type, const char* name, VexoLayer* parent) {
    std::unique_ptr<VexoLayer> layer = VexoLayer::CreateLayer(type);
    layer->SetName(name);
    // Ownership goes to the parent or the document, and the caller gets a plain pointer into it. A
    // given parent has to be a group.
    return parent ? AsGroup(parent)->AddLayer(std::move(layer), true) : doc.AddLayer(std::move(layer));
}

VexoLayer* NewBoxLayer(VexoDoc& doc, const char* name, float width, float height, VexoLayer* parent) {
    VexoLayer* layer = NewLayer(doc, LT_VECTOR, name, parent);
    BuildPanelRectangle(*layer->VectorMesh(), width, height);
    return layer;
}

std::unique_ptr<VexoDoc> NewStory(int pages) {
    auto doc = std::make_unique<VexoDoc>();
    doc->SetFps(24);
    NewLayer(*doc, LT_SWITCH, "Pages");
    for (int page = 0; page < pages; ++page)
        PlixUtils::AddPage(doc.get());
    return doc;
}

namespace {

VexoLayer* NewColoredBox(VexoDoc& doc, const char* name, float width, rgb_color color, VexoLayer* parent) {
    VexoLayer* box = NewBoxLayer(doc, name, width, 0.4f, parent);
    box->VectorMesh()->GetShape(0)->fMyStyle.fFillCol.SetValue(0, color);
    return box;
}

/// A switch from a red box to an orange one by `transition`, in the 12 frames before its key at layer frame 24.
SwitchLayer* NewSwitchOfBoxes(VexoDoc& doc, int transition, VexoLayer* parent) {
    auto* choice = static_cast<SwitchLayer*>(NewLayer(doc, LT_SWITCH, "Switch", parent));
    NewColoredBox(doc, "Red", 0.4f, {200, 30, 30, 255}, choice);
    NewColoredBox(doc, "Orange", 0.6f, {230, 160, 30, 255}, choice);
    // The values are names of child layers, so they must match the two boxes above.
    choice->SwitchValues()->SetValue(0, "Red");
    choice->SwitchValues()->SetValue(24, "Orange");
    InterpSetting interp;
    // Reads the key's setting first, so that only the mode and the hold change. The hold keeps Red
    // for 12 of the 24 frames between the keys, which leaves frames 12 to 24 for the transition.
    choice->SwitchValues()->GetKeyInterpByID(0, interp);
    interp.interpMode = transition;
    interp.hold = 12;
    choice->SwitchValues()->SetKeyInterpByID(0, interp);
    return choice;
}

}  // namespace

std::unique_ptr<VexoDoc> SwitchOverArt(bool inPanel, int transition) {
    std::unique_ptr<VexoDoc> doc = NewStory();
    doc->SetShape(320, 240);
    doc->SetBackCol({40, 40, 60, 255});
    VexoLayer* page = PlixUtils::GetPage(doc.get(), 0);
    PlixUtils::SetPageDuration(page, 36);
    VexoLayer* group = inPanel ? PlixUtils::GetPanel(page, 0) : page;
    NewColoredBox(*doc, "Under", 2.0f, kArtUnderSwitch, group);
    NewSwitchOfBoxes(*doc, transition, group);
    return doc;
}

namespace {

std::unique_ptr<VexoDoc> NewPlainDocument() {
    auto doc = std::make_unique<VexoDoc>();
    doc->SetFps(24);
    doc->SetShape(320, 240);
    doc->SetBackCol({40, 40, 60, 255});
    doc->SetEndFrame(36);
    return doc;
}

}  // namespace

std::unique_ptr<VexoDoc> SwitchBeneathAll(int transition) {
    std::unique_ptr<VexoDoc> doc = NewPlainDocument();
    NewSwitchOfBoxes(*doc, transition, nullptr);
    // The box covers x 0.9 to 1.1 and y 0.5 to 0.9, clear of the switch, whose wider box reaches
    // only 0.3 from the centre.
    NewColoredBox(*doc, "Above", 0.2f, kArtUnderSwitch, nullptr)->fTranslation.SetValue(0, {1.0f, 0.7f, 0});
    return doc;
}

std::unique_ptr<VexoDoc> SwitchOverArtSortedByDepth(int transition) {
    std::unique_ptr<VexoDoc> doc = NewPlainDocument();
    // A little farther away too, where its boxes show as large as in the story's panel.
    NewSwitchOfBoxes(*doc, transition, nullptr)->fTranslation.SetValue(0, {0, 0, -0.2f});
    VexoLayer* under = NewColoredBox(*doc, "Under", 3.0f, kArtUnderSwitch, nullptr);
    // The box was added second, so the order of the layers alone would draw it over the switch;
    // depth -1 against -0.2 puts it behind.
    under->fTranslation.SetValue(0, {0, 0, -1});
    doc->SetDepthSorted(true);
    return doc;
}

VexoLayer* LayerNamed(const VexoDoc& doc, const char* name) {
    return FindLayer(doc.Layers(), [=](VexoLayer& layer) { return QK_String(layer.Name()) == name; });
}

std::string DocumentText(VexoDoc& doc, Medium medium, int version) {
    TextStream stream(medium);
    doc.Save(&stream, nullptr, false, nullptr, version);
    return stream.Contents();
}

std::unique_ptr<VexoDoc> ReadDocument(const std::string& text, Medium medium, std::string* error) {
    constexpr int kVersionOfNewStream = 1;
    TextStream stream(text, medium, kVersionOfNewStream);
    auto doc = std::make_unique<VexoDoc>(&stream);
    // The constructor has done the reading by now, and the message must be copied out before the
    // stream goes.
    if (error)
        *error = stream.ErrorMessage();
    return doc;
}

std::unique_ptr<VexoDoc> Reloaded(VexoDoc& doc, Medium medium) {
    std::string error;
    std::unique_ptr<VexoDoc> copy = ReadDocument(DocumentText(doc, medium), medium, &error);
    // A corrupt copy is reported but still returned, so the caller's test goes on with it.
    EXPECT_FALSE(copy->IsCorrupt()) << error;
    copy->SetCurFrame(doc.CurFrame());
    return copy;
}
