/*
 * Runs editing commands by message code against a small story document, then checks its layers,
 * its text, its undo history and the alerts shown. The fixture builds the document, hands it to a
 * fake host and sends codes through RunCommand, while the grid and scatter tests call the layout
 * functions directly. Commands act on the selection and the current frame, so a test sets those up
 * before it runs a code. Calling MakeStory again inside a test replaces the document, and layer
 * pointers taken earlier are then invalid.
 */
#include <gmock/gmock.h>

#include "app/commands/arrange_params.h"
#include "app/commands/command_table.h"
#include "app/commands/group_layouts.h"
#include "app/messages.h"
#include "app/shell/document_files.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "tests/app/support/fake_app_host.h"
#include "tests/app/support/scripted_alerts.h"
#include "tests/engine/support/documents.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

/// One page with two panels. The first holds A, B and C from the bottom up, and the second X and Y.
class EditingCommands : public testing::Test {
protected:
    void SetUp() override {
        VexoGlobals::InitializeGlobals();
        MakeStory();
    }

    void MakeStory() {
        fDoc = NewStoryDocument();
        // The assignment above frees any previous document, so the host has to be pointed at the
        // new one before a command runs.
        fHost.fDoc = fDoc.get();
        PlixUtils::AddPanel(Page(), 2, 1.5f, true);
        float x = 0;
        // Boxes step by 0.25 in x and half that in y: A is at (0, 0), B at (0.25, 0.125), C at
        // (0.5, 0.25), X at (0.75, 0.375) and Y at (1, 0.5). The alignment, grid and scatter tests
        // rely on these places.
        for (const char* name : {"A", "B", "C", "X", "Y"}) {
            VexoLayer* box = NewBoxLayer(*fDoc, name, 0.4f, 0.2f, Panel(*name < 'X' ? 0 : 1));
            box->fTranslation.SetValue(0, QK_Vector3(x, x / 2, 0));
            x += 0.25f;
        }
        fDoc->Refresh();
        // Building the story must not count as an edit, or IsDirty would say nothing about the
        // command under test.
        fDoc->SetClean();
    }

    VexoLayer* Page() const { return PlixUtils::CurrentPage(fDoc.get()); }
    VexoLayer* Panel(int index) const { return PlixUtils::GetPanel(Page(), index); }
    VexoLayer* Named(char name) const { return LayerNamed(*fDoc, std::string(1, name).c_str()); }
    QK_Vector3 Position(char name, int frame = 0) const { return Named(name)->fTranslation.GetValue(frame); }

    // The first name is selected with false as the second argument and the others with true, so
    // "ACY" starts a new selection at A and extends it. Each name must exist, because Named's
    // result is used unchecked.
    void Select(std::string_view names) {
        for (const char name : names) {
            fDoc->SetSelLayer(Named(name), name != names.front());
            Named(name)->SetSecondarySelection(true);
        }
    }

    std::string Order(int panel) const {
        std::string names;
        for (const VexoLayer* layer : PlixUtils::PanelContents(Panel(panel)))
            names += layer->Name();
        return names;
    }

    // A command without fIsEnabled counts as enabled, and a code that no command handles as
    // disabled. If several commands handle the code, the last one visited decides.
    bool Enabled(int code) {
        bool enabled = false;
        ForEachCommand([&](const Command& command) {
            if (command.Handles(code))
                enabled = !command.fIsEnabled || command.fIsEnabled(fHost);
        });
        return enabled;
    }

    // A failed ASSERT here returns from Run only; the calling test carries on with its next line.
    static void Run(int code) {
        QK_Message message(code);
        ASSERT_TRUE(RunCommand(Receiver::MainWindow, message));
    }

    std::unique_ptr<VexoDoc> fDoc;
    FakeAppHost fHost;
    ScriptedAlerts<> fAlerts;
};

TEST_F(EditingCommands, EachEditMarksTheDocumentAndIsOneUndoStep) {
    const std::pair<int, const char*> edits[] = {
        {Msg::AddScene, "A"},
        {Msg::DuplicateScene, "A"},
        {Msg::NewPanel, "A"},
        {Msg::DuplicatePanel, "A"},
        {Msg::BringToFront, "A"},
        {Msg::Lock, "AX"},
        {Msg::MotionAssist, "AX"},
        {Msg::AlignLeft, "ACY"},
        {Msg::AlignTop, "YAC"},
        {Msg::ReverseLayerOrder, "ABXY"},
        {Msg::ToggleSelectionVisibility, "AX"},
        {Msg::ArrangeSelectionIn3D, "ABC"},
        {Msg::ArrangePanelIn3D, "A"},
        {Msg::AutoCameraAll, "A"},
        {Msg::AddObjectStopPoint, "AX"},
        {Msg::AddCameraStopPoint, "A"},
        {Msg::AddCameraPausePoint, "A"},
        {Msg::ClearPanelAnimation, "A"},
        {Msg::ClearSceneAfterFrame, "A"},
        {Msg::ClearObjectAfterFrame, "AX"},
        {Msg::ClearCameraAfterFrame, "A"},
        {Msg::RevertImageSize, "XA"},
        {Msg::CenterInPanel, "C"},
    };
    for (const auto& [code, selection] : edits) {
        SCOPED_TRACE(code);
        MakeStory();
        // These keys and the zoom key lie at frame 20, past the current frame 10, so that the
        // commands clearing what comes after the frame have something to remove and the text
        // changes.
        for (const char name : {'A', 'X'}) {
            PlixUtils::IsKeyframeSynchronizationOn(Named(name));  // Asking stores the default.
            Named(name)->fScale.SetValue(20, QK_Vector3(2, 2, 1));
        }
        fDoc->fCameraZoom.SetValue(20, 3);
        fDoc->SetCurFrame(10);
        Select(selection);
        const std::string before = DocumentText(*fDoc);
        Run(code);
        EXPECT_TRUE(fDoc->IsDirty());
        EXPECT_TRUE(DocumentText(*fDoc) != before);
        fDoc->Undo();
        EXPECT_EQ(DocumentText(*fDoc), before);
        // One Undo must use up the whole history: a command that recorded two steps would still be
        // undoable here.
        EXPECT_FALSE(fDoc->IsUndoable());
    }
}

TEST_F(EditingCommands, DoNothingWithoutADocument) {
    fHost.fDoc = nullptr;
    for (CommandList rows : {ArrangeMenuCommands(), PanelMenuCommands(), ImagesMenuCommands()}) {
        for (const Command& row : rows) {
            // A row without a submenu is treated as a list of one, so both kinds go through the
            // same checks.
            for (const Command& command : row.fSubmenu ? row.fSubmenu() : CommandList(&row, 1)) {
                // fIsEnabled is called without a check, so a row in these menus that has fRun must
                // have it too.
                EXPECT_TRUE(!command.fRun || !command.fIsEnabled(fHost)) << command.fLabel;
                // The command is run even though it is disabled, to show that its handler also
                // copes with having no document.
                if (command.fRun && command.fCode != Msg::SetLayerStartFrame)
                    Run(command.fCode);
            }
        }
    }
    EXPECT_THAT(fHost.TakeCodes(), IsEmpty());
}

TEST_F(EditingCommands, ALockedPageRefusesAndSaysSoOnce) {
    Select("A");
    Page()->SetLocked(true);
    for (const int code : {Msg::NewPanel, Msg::DuplicatePanel})
        Run(code);
    // Both commands are refused, yet the list must hold exactly one message.
    EXPECT_THAT(fAlerts.Take(), ElementsAre("The scene is locked and cannot be modified."));
    EXPECT_FALSE(fDoc->IsDirty() || fDoc->IsUndoable());

    Run(Msg::UnlockAll);
    fDoc->SetCurFrame(40);
    Run(Msg::NewPanel);
    ASSERT_TRUE(PlixUtils::IsPanel(fDoc->SelLayer()));
    // A layer's own frame is the document frame plus its offset, so -40 makes frame 40 the new
    // panel's frame 0.
    EXPECT_EQ(fDoc->SelLayer()->TimingOffset(), -40);
}

// Each row starts again from ABC, read from the bottom up. C moving up and A moving down are
// already at their ends and leave the order alone; for A that also means not slipping below the
// panel shape.
TEST_F(EditingCommands, StackingLeavesThePanelShapeAtTheBottom) {
    const std::tuple<const char*, int, const char*> moves[] = {
        {"A", Msg::BringToFront, "BCA"},
        {"A", Msg::MoveUp, "BAC"},
        {"C", Msg::MoveUp, "ABC"},
        {"C", Msg::MoveDown, "ACB"},
        {"A", Msg::MoveDown, "ABC"},
        {"C", Msg::SendToBack, "CAB"},
        {"ABC", Msg::ReverseLayerOrder, "CBA"},
        {"AXBY", Msg::ReverseLayerOrder, "BAC"},
    };
    for (const auto& [selection, code, order] : moves) {
        MakeStory();
        Select(selection);
        Run(code);
        EXPECT_EQ(Order(0), order) << selection << " " << code;
    }
    // This reads the second panel as the last row left it, so the AXBY row must stay last. There A
    // and B trade places around the unselected C, while X and Y trade places in their own panel.
    EXPECT_EQ(Order(1), "YX");

    fDoc->SetSelLayer(PlixUtils::PanelMaskLayer(Panel(0)));
    Run(Msg::BringToFront);
    EXPECT_EQ(Order(0), "BAC");
}

// C's right edge is the furthest right, and as the boxes are equally wide, A and B end at its x of
// 0.5. A sets the bottom at y 0, which B takes, while the locked C keeps 0.25 without an alert.
TEST_F(EditingCommands, ALockedLayerCountsForAlignmentButStays) {
    Named('C')->SetLocked(true);
    Select("ABC");
    Run(Msg::AlignRight);
    EXPECT_NEAR(Position('A').x, 0.5f, 1e-4);
    EXPECT_NEAR(Position('B').x, 0.5f, 1e-4);
    Run(Msg::AlignBottom);
    EXPECT_NEAR(Position('B').y, 0, 1e-4);
    EXPECT_EQ(Position('C').y, 0.25f);
    EXPECT_THAT(fAlerts.Take(), IsEmpty());
}

TEST_F(EditingCommands, KeysChangeInEachLayersOwnTimeAndTheCameraOnlyOutsideThePanelView) {
    // With this offset, document frame 15 is frame 5 for A and B, while X, in the other panel,
    // still counts it as 15.
    Panel(0)->SetTimingOffset(-10);
    for (VexoLayer* layer : {Named('A'), Named('B'), Named('X'), Panel(1), Page()})
        layer->fTranslation.SetValue(30, QK_Vector3(1, 1, 0));
    Named('B')->SetLocked(true);
    fDoc->SetCurFrame(15);

    Select("A");
    Run(Msg::ToggleSelectionVisibility);
    EXPECT_TRUE(Named('A')->fVisibility.HasKey(5) && !Named('A')->fVisibility.HasKey(15));

    Select("AB");
    for (VexoLayer* layer : {Panel(1), Page()}) {
        fDoc->SetSelLayer(layer, true);
        layer->SetSecondarySelection(true);
    }
    // The selection holds A, B, the second panel and the page. Only A and the panel lose their key
    // at 30: B is locked, X is not selected although its panel is, and the page keeps its own key.
    Run(Msg::ClearObjectAfterFrame);
    EXPECT_FALSE(Named('A')->fTranslation.HasKey(30) || Panel(1)->fTranslation.HasKey(30));
    EXPECT_TRUE(Named('B')->fTranslation.HasKey(30) && Named('X')->fTranslation.HasKey(30) &&
                Page()->fTranslation.HasKey(30));
    EXPECT_THAT(fAlerts.Take(), IsEmpty());

    VexoGlobals::PlixViewMode = PLIX_VIEW_PANEL;
    const std::string before = DocumentText(*fDoc);
    for (const int code :
         {Msg::AddCameraStopPoint, Msg::AddCameraPausePoint, Msg::ClearCameraAfterFrame, Msg::ClearSceneAfterFrame})
        Run(code);
    EXPECT_EQ(DocumentText(*fDoc), before);
    // The view mode is global and outlives this test, so it is put back.
    VexoGlobals::PlixViewMode = PLIX_VIEW_DIRECTOR;
}

TEST_F(EditingCommands, DeletingASceneShowsItsNeighbor) {
    Run(Msg::AddScene);
    const QK_String second = Page()->UUID();
    Run(Msg::AddScene);
    Run(Msg::DeleteScene);
    EXPECT_EQ(second, Page()->UUID());
    PlixUtils::SetCurrentPage(fDoc.get(), 0);
    // The first deletion removes the original scene and shows `second`. The next finds a single
    // scene left and must refuse without adding an undo step, since one Undo then brings the count
    // back to two.
    Run(Msg::DeleteScene);
    Run(Msg::DeleteScene);
    EXPECT_EQ(PlixUtils::CountPages(fDoc.get()), 1);
    EXPECT_EQ(second, Page()->UUID());
    fDoc->Undo();
    EXPECT_EQ(PlixUtils::CountPages(fDoc.get()), 2);
}

// The timeline showed the page's old length until some later refresh, though playback ran the whole tour.
TEST_F(EditingCommands, TheAutomaticCameraLeavesThePageAsLongAsItsTour) {
    // Brings EndFrame in line with the page first, so that `before` can stand for the page's
    // length as well.
    PlixUtils::UpdateDocumentDuration(fDoc.get());
    const int before = fDoc->EndFrame();
    Select("A");
    Run(Msg::AutoCameraAll);
    EXPECT_GT(PlixUtils::PageDuration(Page()), before);
    EXPECT_EQ(fDoc->EndFrame(), PlixUtils::PageDuration(Page()));
    fDoc->Undo();
    EXPECT_EQ(PlixUtils::PageDuration(Page()), before);
}

TEST_F(EditingCommands, AGridIsSquareAndCanBeReachedOverTime) {
    Select("ABC");
    LayOutInGrid(*fDoc, *AsGroup(Panel(0)), {.fStartFrame = 5, .fEndFrame = 15});
    // Three layers need a two by two grid, centred on the panel. If A's bounds are just its 0.4
    // wide box, a cell is 0.44 wide, so A goes to x -0.22 and B to 0.22, and C starts the lower
    // row.
    const QK_Vector3 cell = PlixUtils::LayerBounds(Named('A')).Extent() * 1.1f;
    EXPECT_NEAR(Position('A', 15).x, -cell.x / 2, 1e-4);
    EXPECT_NEAR(Position('B', 15).x, cell.x / 2, 1e-4);
    EXPECT_NEAR(Position('C', 15).y, -cell.y / 2, 1e-4);
    // At the start frame C is still where MakeStory put it.
    EXPECT_EQ(Position('C', 5).x, 0.5f);
}

TEST_F(EditingCommands, ScatterPartsTheSelectedLayersOnly) {
    Select("AB");
    const QK_Vector3 unselected = Position('C');
    ScatterLayers(*fDoc, *AsGroup(Panel(0)), {.fRandomRotation = false, .fRotation = 90});
    // A and B start about 0.28 apart, so more than 0.4 shows that they were moved. The rotation is
    // given in degrees and stored in radians.
    EXPECT_GT((Position('A') - Position('B')).Mag(), 0.4f);
    EXPECT_NEAR(Named('A')->fRotationZ.GetValue(0), 1.5708f, 1e-3);
    EXPECT_EQ(Position('C'), unselected);
}

TEST_F(EditingCommands, ArrangeInThreeDIsGreyedOutWhenThePanelHasFewerThanTwoLayers) {
    VexoLayer* lone = PlixUtils::AddPanel(Page(), 2, 1.5f, true);
    NewBoxLayer(*fDoc, "L", 0.4f, 0.2f, lone);
    fDoc->Refresh();
    Select("L");
    EXPECT_FALSE(Enabled(Msg::ArrangePanelIn3D));
    Select("X");
    EXPECT_TRUE(Enabled(Msg::ArrangePanelIn3D));
}

TEST_F(EditingCommands, DeletePanelIsGreyedOutUnlessThePanelItselfIsSelected) {
    Select("A");
    EXPECT_FALSE(Enabled(Msg::DeletePanel));
    fDoc->SetSelLayer(Panel(1));
    ASSERT_TRUE(Enabled(Msg::DeletePanel));
    const std::string before = DocumentText(*fDoc);
    Run(Msg::DeletePanel);
    EXPECT_EQ(PlixUtils::CountPanels(Page()), 1);
    EXPECT_EQ(Named('X'), nullptr);
    fDoc->Undo();
    EXPECT_EQ(DocumentText(*fDoc), before);
}

// An unhandled code passes only if its command has fIsEnabled and that answers false even with a
// story open.
TEST(CommandTable, EveryMenuItemHasAHandlerOrIsNeverEnabled) {
    const std::unique_ptr<VexoDoc> doc = NewStoryDocument();
    FakeAppHost host(doc.get());
    ForEachCommand([&](const Command& command) {
        const bool handled =
            FindCommand(command.fCode, Receiver::MainWindow) || FindCommand(command.fCode, Receiver::MainLayer);
        EXPECT_TRUE(handled || (command.fIsEnabled && !command.fIsEnabled(host))) << command.fCode;
    });
}

}  // namespace
