#include <new>
#include <sstream>
#include <string>

#include "app/commands/undoable_edit.h"
#include "app/dialogs/layer/general_tab.h"
#include "app/dialogs/layer/text_tab.h"
#include "app/dialogs/layer_dlog.h"
#include "app/dialogs/text_options_view.h"
#include "app/view/main_layer.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_tab_view.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_wnd.h"
#include "tests/app/support/app_test.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/long_text.h"
#include "tests/gui/support/screenshot.h"
#include "tests/gui/support/synthetic_input.h"
#include "tests/support/counted_allocations.h"

namespace {

/// The document as saved, without the places of the timeline's icons, which its drawing keeps in the layers.
std::string SettingsText(VexoDoc& doc) {
    std::istringstream lines(DocumentText(doc));
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.find("_visibilityRect") == std::string::npos && line.find("_lockRect") == std::string::npos)
            kept += line + '\n';
    return kept;
}

class TextLayerSettings : public AppTest {
protected:
    TextLayer* AddText(const char* text, rgb_color fill) {
        InsertTextParams params = VexoGlobals::InsertText;
        params.fText = text;
        params.fFillCol = fill;
        params.fMakeLayer = true;
        return PlixUtils::AddTextLayer(Doc(), &params);
    }

    LayerDlog* Open(TextLayer* primary, TextLayer* other = nullptr) {
        Doc()->SetSelLayer(primary);
        if (other) {
            Doc()->SetSelLayer(other, true, false);
            Doc()->SetSelLayer(primary, true, false);
        }
        Send(Msg::LayerSettings);
        return dynamic_cast<LayerDlog*>(Window().GetMainLayer()->LayerSettingsDialog());
    }

    void Press(LayerDlog* dialog, int key) {
        PressKey(dialog->DialogWnd(), key);
        Settle();
    }
};

TEST_F(TextLayerSettings, OpensOnTheTextTabAndChangesNothingUntouched) {
    Start();
    TextLayer* hello = AddText("Hello", {200, 0, 0, 255});
    TextLayer* there = AddText("There", {0, 0, 200, 255});
    // A script may set what the sliders cannot reach; a document may name a balloon that this computer lacks, which
    // the menu shows as none.
    InsertTextParams beyond = hello->TextParams();
    beyond.fTextSize = 1000;
    beyond.fKerning = -300;
    beyond.fBalloonStyle = "Cloud Nine";
    beyond.fBalloonPoses = "Long Tail\t70\t";
    hello->SetTextParams(&beyond);
    const std::string before = SettingsText(*Doc());
    LayerDlog* dialog = Open(hello, there);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->Tabs()->TabLabel(dialog->Tabs()->ActiveTab()), "Text");
    SaveScreenshot(dialog->DialogWnd(), "layer settings text");
    // The text field takes Return for a new line.
    Click(dialog->DefaultButton());
    Settle();
    EXPECT_EQ(Window().GetMainLayer()->LayerSettingsDialog(), nullptr);
    EXPECT_EQ(SettingsText(*Doc()), before);

    // Choosing none in the menu takes the balloon away.
    dialog = Open(hello);
    ASSERT_NE(dialog, nullptr);
    auto* tab = dynamic_cast<TextTab*>(dialog->TabLabelled("/Dialogs/LayerSettings/Text=Text"));
    ASSERT_NE(tab, nullptr);
    constexpr int kNoBalloonItem = 20300;
    QK_Message none(kNoBalloonItem);
    tab->View()->HandleMessage(&none);
    Click(dialog->DefaultButton());
    Settle();
    EXPECT_STREQ(hello->TextParams().fBalloonStyle, "");
    EXPECT_STREQ(hello->TextParams().fBalloonPoses, "");
}

TEST_F(TextLayerSettings, OpenedByItsShortcutShowsTheLayersTextAndKeepsIt) {
    Start();
    ASSERT_NE(Doc(), nullptr);
    TextLayer* text = AddText("What a wind!", {43, 45, 66, 255});
    Doc()->SetSelLayer(text);
    // The menu command that opens the dialog ends while the dialog has the focus.
    PressKey(&Window(), 'i', MODIFIER_COMMAND | MODIFIER_SHIFT);
    Settle();
    auto* dialog = dynamic_cast<LayerDlog*>(Window().GetMainLayer()->LayerSettingsDialog());
    ASSERT_NE(dialog, nullptr);
    auto* tab = dynamic_cast<TextTab*>(dialog->TabLabelled("/Dialogs/LayerSettings/Text=Text"));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(std::string(tab->View()->TextField()->Value()), "What a wind!");
    Press(dialog, KEY_TAB);
    Click(dialog->DefaultButton());
    Settle();
    EXPECT_EQ(std::string(text->TextParams().fText), "What a wind!");
    EXPECT_EQ(text->TextParams().fFillCol, (rgb_color{43, 45, 66, 255}));
}

// A pop-up menu of the view takes the focus from the dialog while it is open, and so the preview went back and the
// interface was refreshed; the tab was filled again from the layer, and what the user had changed before was lost:
// the text typed and the outline turned on went back to the layer's as soon as the justification was chosen.
TEST_F(TextLayerSettings, ChoosingFromAPopUpMenuKeepsWhatWasChangedBeforeIt) {
    Start();
    TextLayer* text = AddText("Hello", {0, 0, 0, 255});
    const QK_String uuid = text->UUIDString();
    ASSERT_FALSE(text->TextParams().fStroke);
    LayerDlog* dialog = Open(text);
    ASSERT_NE(dialog, nullptr);
    auto* tab = dynamic_cast<TextTab*>(dialog->TabLabelled("/Dialogs/LayerSettings/Text=Text"));
    ASSERT_NE(tab, nullptr);
    TextOptionsView& view = *tab->View();

    // The field is the desktop's own, which synthetic keys do not reach: it is given the text as typing does.
    view.TextField()->SetValue("Hello there");
    constexpr int kTextEdited = 20203;
    QK_Message typed(kTextEdited);
    view.HandleMessage(&typed);
    Click(view.StrokeBox());
    Settle();
    ASSERT_EQ(std::string(view.TextField()->Value()), "Hello there");
    ASSERT_TRUE(view.StrokeBox()->Value());
    QK_Menu* justification = view.JustificationMenu()->Menu();
    Click(view.JustificationMenu());
    ASSERT_TRUE(WaitFor([&] { return justification->Window() != nullptr; }));
    Click({justification->Window(), justification->ItemRect(0).LeftTop() + QK_Point(20, 5)});
    ASSERT_TRUE(WaitFor([&] { return justification->Window() == nullptr && dialog->DialogWnd()->HasFocus(); }));
    Settle();
    EXPECT_EQ(std::string(view.TextField()->Value()), "Hello there");
    EXPECT_TRUE(view.StrokeBox()->Value());
    EXPECT_STREQ(justification->FirstCheckedLabel(), "Left");

    Click(dialog->DefaultButton());
    Settle();
    auto* written = dynamic_cast<TextLayer*>(Doc()->LayerByUUID(uuid, true));
    ASSERT_NE(written, nullptr);
    EXPECT_STREQ(written->TextParams().fText, "Hello there");
    EXPECT_TRUE(written->TextParams().fStroke);
    EXPECT_EQ(written->TextParams().fJustification, InsertTextParams::kLeft);
}

// Apply and OK write the settings into the layer and show them again inside a new preview: a long text that the preview
// laid out afresh for settings equal to the layer's would be laid out twice for one change. The layer keeps the art of
// its settings all the same.
TEST_F(TextLayerSettings, ThePreviewKeepsTheArtOfTheSettingsThatItShowsAlready) {
    Start();
    TextLayer* text = AddText("Hello", {200, 0, 0, 255});
    const QK_String uuid = text->UUIDString();
    LayerDlog* dialog = Open(text);
    ASSERT_NE(dialog, nullptr);
    auto* tab = dynamic_cast<TextTab*>(dialog->TabLabelled("/Dialogs/LayerSettings/Text=Text"));
    ASSERT_NE(tab, nullptr);
    tab->View()->TextField()->SetValue("Hello there");
    constexpr int kTextEdited = 20203;
    QK_Message typed(kTextEdited);
    tab->View()->HandleMessage(&typed);

    for (const bool keepsOpen : {true, false}) {
        Click(keepsOpen ? dialog->ApplyButton() : dialog->DefaultButton());
        auto* applied = dynamic_cast<TextLayer*>(Doc()->LayerByUUID(uuid, true));
        ASSERT_NE(applied, nullptr);
        EXPECT_STREQ(applied->TextParams().fText, "Hello there");
        EXPECT_GT(applied->Mesh()->GetNumPoints(), 0) << "the art made for the settings written is shown";
        Settle();
    }
    EXPECT_EQ(Window().GetMainLayer()->LayerSettingsDialog(), nullptr);
    auto* written = dynamic_cast<TextLayer*>(Doc()->LayerByUUID(uuid, true));
    ASSERT_NE(written, nullptr);
    const std::string kept = SettingsText(*Doc());
    const InsertTextParams params = written->TextParams();
    written->SetTextParams(&params);
    written->UpdateMesh();
    EXPECT_EQ(SettingsText(*Doc()), kept) << "as made afresh";
}

// A long text pasted into the settings became outlines at some 13 KB a character, for the preview and again for the
// layer and its undo step. The layer keeps the text whole and shows a line that says it is too long.
TEST_F(TextLayerSettings, ATextTooLongToSetIsKeptWholeAndShownAsALineThatSaysSo) {
    Start();
    TextLayer* text = AddText("Hello", {200, 0, 0, 255});
    const QK_String uuid = text->UUIDString();
    const std::string pasted = PastedWords(16 * 1024);
    const AllocationCount applied = CountAllocations([&] {
        LayerDlog* dialog = Open(text);
        ASSERT_NE(dialog, nullptr);
        auto* tab = dynamic_cast<TextTab*>(dialog->TabLabelled("/Dialogs/LayerSettings/Text=Text"));
        ASSERT_NE(tab, nullptr);
        tab->View()->TextField()->SetValue(pasted.c_str());
        constexpr int kTextEdited = 20203;
        QK_Message typed(kTextEdited);
        tab->View()->HandleMessage(&typed);
        Click(dialog->DefaultButton());
        Settle();
        DrawTheStory();
    });
    auto* written = dynamic_cast<TextLayer*>(Doc()->LayerByUUID(uuid, true));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->TextParams().fText.View(), pasted);
    EXPECT_TRUE(written->IsTooLong());
    EXPECT_GT(written->Mesh()->GetNumShapes(), 0);
    // Some copies of the text and of the story; the text's outlines took hundreds of megabytes.
    EXPECT_LT(applied.bytes, int64_t{64} << 20);
    Send(Msg::Undo);
    auto* undone = dynamic_cast<TextLayer*>(Doc()->LayerByUUID(uuid, true));
    ASSERT_NE(undone, nullptr);
    EXPECT_STREQ(undone->TextParams().fText, "Hello");
}

// While the dialog has the focus it shows its settings on the layer inside a preview, which it takes back when it
// goes. An undo made while the preview is shown, as one that does not come through the menu is, stays.
TEST_F(TextLayerSettings, WhatAnUndoBringsBackStaysWhenTheDialogLeavesTheLayer) {
    Start();
    TextLayer* text = AddText("Hello", {0, 0, 0, 255});
    TextLayer* other = AddText("There", {0, 0, 0, 255});
    Doc()->SetSelLayer(text);
    {
        const UndoableEdit edit(Doc(), text, kAfterValueChange);
        text->fScale.SetValue(0, QK_Vector3(2, 2, 1));
    }
    LayerDlog* dialog = Open(text);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->DialogWnd()->HasFocus());

    Send(Msg::Undo);
    ASSERT_EQ(text->fScale.GetValue(0).x, 1);
    Doc()->SetSelLayer(other);
    Send(Msg::LayersChanged);
    EXPECT_EQ(dialog->ShownLayer(), other);
    EXPECT_EQ(text->fScale.GetValue(0).x, 1) << "the undone scale came back";

    Send(Msg::Redo);
    Press(dialog, KEY_ESCAPE);
    EXPECT_EQ(text->fScale.GetValue(0).x, 2) << "the redone scale went";
}

// Undo makes layers anew, and the allocator may give a new layer the place in memory of the one that the dialog shows.
// Here that place surely goes to a group, built in the text layer's own storage; the dialog must not take the group
// for the text it was showing.
TEST_F(TextLayerSettings, ANewLayerInTheShownOnesPlaceIsShownAfresh) {
    static_assert(sizeof(GroupLayer) <= sizeof(TextLayer) && alignof(GroupLayer) <= alignof(TextLayer));
    constexpr const char* kTextTab = "/Dialogs/LayerSettings/Text=Text";
    Start();
    TextLayer* text = AddText("Hello", {0, 0, 0, 255});
    LayerDlog* dialog = Open(text);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->TabLabelled(kTextTab), nullptr);
    auto* parent = dynamic_cast<GroupLayer*>(text->Parent());
    ASSERT_NE(parent, nullptr);

    void* storage = dynamic_cast<void*>(parent->RemoveLayer(text, true).release());
    text->~TextLayer();
    auto* group = new (storage) GroupLayer;
    group->SetName("Taken over");
    parent->AddLayer(std::unique_ptr<VexoLayer>(group), true);
    Doc()->SetSelLayer(group);
    Send(Msg::LayersChanged);
    EXPECT_TRUE(dialog->Shows(group));
    EXPECT_EQ(dialog->TabLabelled(kTextTab), nullptr) << "the tabs of the text that went";
    EXPECT_EQ(std::string(dialog->General()->NameField()->Value()), "Taken over");

    // Freed as it was allocated: the group's own delete would give back less than the text layer took.
    Doc()->SetSelLayer(parent);
    parent->RemoveLayer(group, true).release();
    group->~GroupLayer();
    ::operator delete(storage);
    Send(Msg::LayersChanged);
}

TEST_F(TextLayerSettings, CopyAllCopiesEverythingButTheText) {
    InsertTextParams edited;
    edited.fText = "Typed";
    edited.fFillCol = {1, 2, 3, 255};
    edited.fLineWidth = 0.01f;
    InsertTextParams shown;
    shown.fText = "Shown";
    shown.fLineWidth = 0.0105f;
    InsertTextParams target;
    target.fText = "Target";
    target.fFillCol = {9, 9, 9, 255};
    target.fLineWidth = 0.02f;

    InsertTextParams merged = target;
    EXPECT_TRUE(TextTab::MergeTextParams(merged, edited, shown, false));
    EXPECT_EQ(merged.fText, "Typed");
    EXPECT_EQ(merged.fFillCol, edited.fFillCol) << "changed from what was shown";
    EXPECT_EQ(merged.fLineWidth, 0.01f) << "half a pixel thinner at 720 pixels is an edit too";

    merged = target;
    edited.fText = shown.fText;
    EXPECT_TRUE(TextTab::MergeTextParams(merged, edited, shown, true));
    EXPECT_EQ(merged.fText, "Target");
    EXPECT_EQ(merged.fLineWidth, 0.01f);

    merged = target;
    EXPECT_FALSE(TextTab::MergeTextParams(merged, shown, shown, false));
}

TEST_F(TextLayerSettings, AMissingFontIsAskedAboutAndNoKeepsTheDialogClosed) {
    Start();
    TextLayer* text = AddText("Hello", {0, 0, 0, 255});
    InsertTextParams params = text->TextParams();
    params.fFontName = "Nowhere Sans Unknown";
    text->SetTextParams(&params);
    fAlerts->WillPress(0);
    EXPECT_EQ(Open(text), nullptr);
    ASSERT_EQ(fAlerts->Take().size(), 1u);
    fAlerts->WillPress(1);
    LayerDlog* dialog = Open(text);
    ASSERT_NE(dialog, nullptr);
    Press(dialog, KEY_ESCAPE);
}

}  // namespace
