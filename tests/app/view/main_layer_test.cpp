/*
 * Drives the running application through messages, menu choices, key presses, clicks, drags and
 * file drops, then checks the document, menus, tool bars, alerts and views that result. The
 * fixture starts the application for each test and gives it a small document with known layer
 * names, which the tests compare as ordered lists. The accessors look up the window, document and
 * layers at each call, because undo, redo and opening a document replace the objects behind them.
 * Alerts that need an answer get it queued before the message that raises them, and work that
 * finishes later is awaited before its result is read.
 */
#include "app/view/main_layer.h"

#include <climits>
#include <cstring>

#include "app/commands/command_table.h"
#include "app/commands/layer_clipboard.h"
#include "app/shell/status_bar.h"
#include "app/timeline/timeline_wnd.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "app/view/mode_indicator.h"
#include "app/view/plix_tool_view.h"
#include "app/view/plix_view.h"
#include "base/message/qk_notification_center.h"
#include "base/util/scope_guard.h"
#include "engine/document/layer_walk.h"
#include "engine/draw/x_graphics.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/story/playback_timing.h"
#include "engine/story/plix_utils.h"
#include "engine/style/m_style.h"
#include "engine/vexo_globals.h"
#include "gui/keys/key_names.h"
#include "gui/keys/qk_key_binding_manager.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/widgets/qk_tool_bar.h"
#include "gui/window/window_menu.h"
#include "media/image/qk_image_io.h"
#include "tests/app/support/app_test.h"
#include "tests/engine/support/documents.h"
#include "tests/gui/support/fake_clock.h"
#include "tests/gui/support/real_input.h"
#include "tests/gui/support/synthetic_input.h"
#include "tests/script/support/lua_fixture.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Lists the direct children only, from the lowest layer to the topmost, so a panel's shape comes
// first. The names are copied, so a list stays usable after the layers themselves are gone.
std::vector<std::string> NamesIn(const VexoLayer* group) {
    std::vector<std::string> names;
    for (const auto& layer : group->Children())
        names.push_back(layer->Name());
    return names;
}

// Searches depth first and returns the first item with the code, or null if there is none. The
// pointer goes into the list that was passed in, so it lives no longer than that list.
const NativeMenuItem* FindItem(const std::vector<NativeMenuItem>& items, int code) {
    for (const NativeMenuItem& item : items) {
        if (const NativeMenuItem* found = item.code == code ? &item : FindItem(item.items, code))
            return found;
    }
    return nullptr;
}

/// A new document, whose one panel holds its shape and the layers "A" and "B". "A" is selected.
class MainLayerTest : public AppTest {
protected:
    // The base class has to be set up and the application started before there is a document to
    // name anything in. "A" is added before "B", which gives the order Shape, A, B that the tests
    // expect.
    void SetUp() override {
        AppTest::SetUp();
        Start();
        Panel()->SetName("Panel");
        PlixUtils::PanelMaskLayer(Panel())->SetName("Shape");
        NewBoxLayer(*Doc(), "A", 1, 1, Panel());
        NewBoxLayer(*Doc(), "B", 1, 1, Panel());
        Select({"A"});
    }

    // These accessors fetch their object afresh each time. A layer pointer kept by a test must be
    // fetched again after an undo or redo, since those steps put other layer objects in its place.
    static MainLayer& Layer() { return *Window().GetMainLayer(); }
    static PlixToolView& ToolBars() { return *Layer().ToolView(); }
    static WindowMenu& Menus() { return *WindowMenu::For(&Window()); }
    static VexoLayer* Page() { return PlixUtils::CurrentPage(Doc()); }
    static VexoLayer* Panel(int index = 0) { return PlixUtils::GetPanel(Page(), index); }
    static VexoLayer* Named(const char* name) { return LayerNamed(*Doc(), name); }
    static void Press(int key, unsigned modifiers = 0) { PressKey(&Window(), key, modifiers); }

    // Selects the layers in the order given. The first name passes false and so starts a new
    // selection, and each later one passes true and adds to it. The message afterwards tells the
    // application, since the document is changed directly here. Each name has to exist in the
    // document.
    static void Select(std::initializer_list<const char*> names) {
        for (const char* name : names)
            Doc()->SetSelLayer(Named(name), name != *names.begin());
        Send(Msg::LayersChanged);
    }
    // The menus are told that they are about to open before the state is read, as happens when a
    // user opens one, so the answer belongs to the document as it is now.
    static NativeMenuState StateOf(int code) {
        Menus().MenuWillOpen();
        return Menus().StateOfCommand(code);
    }
    // The index is the button's position in the bar, unlike the checks of enabled and active
    // buttons, which take a command code. The click lands five pixels inside the button's top left
    // corner.
    static void ClickButton(QK_ToolBar* bar, int index) {
        Click({bar, bar->GetButtonRect(index).LeftTop() + QK_Point(5, 5)});
    }

    // Empty unless a test emplaces it. Tests that measure time or play back do so before the first
    // key press that counts, and then advance it by hand.
    std::optional<FakeClock> fClock;
};

TEST_F(MainLayerTest, EveryCommandHasAHandlerAndEveryActionItsNameAndKey) {
    std::vector<std::string> titles;
    for (const NativeMenuItem& menu : Menus().Menus())
        titles.push_back(menu.label);
    EXPECT_THAT(titles, ElementsAre("File", "Edit", "Arrange", "Panel", "Images", "Share", "View", "Window", "Help"));

    QK_KeyBindingManager& keys = *QK_KeyBindingManager::SharedMgr();
    // Commands without an action key are passed over, as is PrintLayer. Each other command must be
    // handled by the main layer or the main window, or else be disabled in the menu.
    ForEachCommand([&](const Command& command) {
        if (ActionKeyOf(command).IsEmpty() || command.fCode == Msg::PrintLayer)
            return;
        SCOPED_TRACE(command.fLabel);
        EXPECT_TRUE(FindCommand(command.fCode, Receiver::MainLayer) ||
                    FindCommand(command.fCode, Receiver::MainWindow) || !StateOf(command.fCode).enabled);
        const QK_KeyBinding* binding = keys.BindingForAction(ActionKeyOf(command));
        // Inside the lambda a failed assertion ends only this command's check, and the loop goes
        // on with the next one.
        ASSERT_TRUE(binding);
        // The action's description is the part of the command's label after the first equals sign,
        // so a changed label has to keep that form.
        EXPECT_EQ(binding->fActionDesc, QK_String(command.fLabel).RightAfterFirst('='));
        // Bindings hold the key in lower case with the modifiers beside it, so the command's key
        // is lowered before the two are compared.
        EXPECT_EQ(binding->Shortcut(), std::pair(LowerCaseKey(command.fShortcut.fKey), command.fShortcut.fModifiers));
    });
    QK_KeyBinding::List seen;
    EXPECT_FALSE(QK_KeyBindingManager::ClearDuplicateBindings(seen, keys.fRootBinding.get(), true));
}

TEST_F(MainLayerTest, MenusFollowTheDocumentTheRecentFilesAndTheUsersKeys) {
    EXPECT_TRUE(StateOf(Msg::Copy).enabled && StateOf(Msg::DirectorView).checked);
    // The thirds grid belongs to the camera view: it is disabled in the director view and becomes
    // enabled once the view changes below.
    EXPECT_FALSE(StateOf(Msg::Paste).enabled || StateOf(Msg::Undo).enabled || StateOf(Msg::ToggleThirdsGrid).enabled);
    Send(Msg::CameraView);
    EXPECT_TRUE(StateOf(Msg::ToggleThirdsGrid).enabled && StateOf(Msg::CameraView).checked);

    // Saving under a name puts the story on the list of recent files, which the checks after the
    // closing rely on.
    Send(Msg::SaveAs, fHome.Path("Story.plix"));
    Send(Msg::Close);
    // Without a document no view is checked in the menu, yet the view mode itself is kept: the
    // story opened again further down is shown in camera view.
    EXPECT_FALSE(StateOf(Msg::Save).enabled || StateOf(Msg::Clear).enabled || StateOf(Msg::CameraView).checked);
    EXPECT_FALSE(ToolBars().fPlaybackBar->IsButtonEnabled(Msg::TogglePlayback) || ToolBars().fFrameField->IsEnabled());
    EXPECT_EQ(FindItem(Menus().Menus(), Msg::FirstRecentFile)->label, "Story.plix");
    // The entries for recent files have consecutive codes. With one recent file the next entry is
    // still in the menu, but it is labelled "-" and hidden.
    EXPECT_EQ(FindItem(Menus().Menus(), Msg::FirstRecentFile + 1)->label, "-");
    EXPECT_TRUE(StateOf(Msg::FirstRecentFile).visible);
    EXPECT_FALSE(StateOf(Msg::FirstRecentFile + 1).visible);
    Send(Msg::FirstRecentFile);
    EXPECT_EQ(VexoGlobals::PlixViewMode, PLIX_VIEW_CAMERA);

    QK_KeyBindingManager& keys = *QK_KeyBindingManager::SharedMgr();
    // The bindings are changed in place, so the notification has to be posted by hand before the
    // menus are read again. A key of 0 stands for no shortcut and reaches the menu item as 0.
    keys.BindingForAction("/Menus/Application/Quit")->fKey = 0;
    keys.BindingForAction("/Menus/Arrange/Animation/AddObjectStopPoint")->fKey = 'j';
    QK_NotificationCenter::SharedCenter()->PostNotification(NOTIFY_KEY_BINDINGS_CHANGED);
    EXPECT_EQ(FindItem(Menus().Menus(), MSG_QUIT)->key, 0);
    EXPECT_EQ(FindItem(Menus().Menus(), Msg::AddObjectStopPoint)->key, 'j');
}

TEST_F(MainLayerTest, QuitPreferencesAndAboutAreWhereTheDesktopPutsThem) {
    const std::vector<NativeMenuItem>& menus = Menus().Menus();
    // The items below are reached by position: 0 is File, 1 is Edit and 8 is Help. The size is
    // asserted first, so that a missing menu ends the test instead of being indexed.
    ASSERT_EQ(menus.size(), 9u);
    EXPECT_EQ(menus[0].items.back().code, MSG_QUIT);
    EXPECT_EQ(menus[0].items.back().key, 'q');
    EXPECT_EQ(menus[1].items.back().code, MSG_PREFERENCES);
    EXPECT_EQ(menus[8].items.back().label, "About Panelvia");
    EXPECT_TRUE(StateOf(MSG_QUIT).enabled && StateOf(MSG_PREFERENCES).enabled && StateOf(MSG_ABOUT).enabled);
}

TEST_F(MainLayerTest, NoCommandOfItsOwnNeedsADocumentOrATimeline) {
    // The timeline is hidden while there is still a document, and the document is closed after it,
    // so the loop starts with neither.
    Send(Msg::ToggleTimeline);
    Send(Msg::Close);
    ASSERT_FALSE(Doc() || Layer().Timeline());
    ForEachCommand([](const Command& command) {
        // These three open dialogs and are left out of the loop. Any other command of the main
        // layer that has a function to run is sent, whatever the menu says about its state.
        const bool isDialog = command.fCode == Msg::GridSettings || command.fCode == Msg::EditKeyBindings ||
                              command.fCode == MSG_PREFERENCES;
        if (command.fReceiver == Receiver::MainLayer && command.fRun && !isDialog)
            Send(command.fCode);
    });
    // The range ends with the space bar, the key that starts playback, so the check that nothing
    // plays comes right after it.
    for (int key = KEY_DOWN; key <= ' '; ++key)
        Press(key);
    EXPECT_FALSE(Layer().IsPlaying());
    EXPECT_THAT(fAlerts->Take(), IsEmpty());
}

TEST_F(MainLayerTest, UndoAndRedoLeaveTheSelectionOnTheShownPage) {
    // Adding a scene also shows it, so the name taken next is that of the new page.
    Send(Msg::AddScene);
    // The pages are copies after each step, and only their names stay.
    const std::string added = Page()->Name();
    ASSERT_NE(added, PlixUtils::GetPage(Doc(), 0)->Name());
    for (const int step : {Msg::Undo, Msg::Redo}) {
        Send(step);
        SCOPED_TRACE(step);
        EXPECT_EQ(PlixUtils::CountPages(Doc()), step == Msg::Undo ? 1 : 2);
        // The selected layer has to lie on the page that is shown. After the undo the added page
        // is gone, and a selection left pointing at it would fail here.
        EXPECT_EQ(PlixUtils::ParentPage(Doc()->SelLayer()), Page());
    }
    EXPECT_EQ(Page()->Name(), added);
}

TEST_F(MainLayerTest, PastedLayersLandAboveTheSelectionWithIdentitiesOfTheirOwn) {
    // The identity is copied before the cut, because the layer it belongs to goes away. The first
    // paste may take the old identity back, since no other layer holds it any more.
    const QK_String uuid = Named("A")->UUID();
    Send(Msg::Cut);
    Send(Msg::Paste);
    EXPECT_EQ(Named("A")->UUIDString(), uuid);
    Named("A")->SetName("First");
    Send(Msg::Paste);
    // "First" is selected when the second paste comes, so the new "A" lands directly above it and
    // below "B", and becomes the selection.
    EXPECT_THAT(NamesIn(Panel()), ElementsAre("Shape", "First", "A", "B"));
    EXPECT_THAT(Doc()->SelectedLayers(), ElementsAre(Named("A")));

    // One record goes into the panel and one into the page, and one undo takes both back.
    Send(Msg::NewPanel);
    Panel(1)->SetName("Second");
    // The two records are of different kinds, a layer inside a panel and a panel. Selecting "B"
    // alone before the paste gives both their place: the layer goes above "B" and the panel above
    // the one that holds "B".
    Select({"B", "Second"});
    Send(Msg::Copy);
    Select({"B"});
    Send(Msg::Paste);
    EXPECT_THAT(NamesIn(Page()), ElementsAre("Panel", "Second", "Second"));
    EXPECT_THAT(NamesIn(Panel()), ElementsAre("Shape", "First", "A", "B", "B"));
    EXPECT_EQ(Doc()->CountSelectedLayers(), 2);
    EXPECT_TRUE(Doc()->ValidateLayerUUIDs());
    Send(Msg::Undo);
    EXPECT_THAT(NamesIn(Page()), ElementsAre("Panel", "Second"));
    EXPECT_THAT(NamesIn(Panel()), ElementsAre("Shape", "First", "A", "B"));

    // The document has changes, so the alert that comes up when it is left gets its answer in
    // advance.
    fAlerts->WillPress(1);
    Send(Msg::NewEmptyDocument);
    Doc()->SetSelLayer(Page());
    Send(Msg::Paste);
    // The clipboard still holds "B" and "Second" from the other document. With the page itself
    // selected both go directly onto it, beside the one panel the new page already has: 1 + 2 = 3.
    EXPECT_EQ(Page()->Children().size(), 3u);
    EXPECT_TRUE(Doc()->IsDirty());

    // A document without pages, as a movie opens, takes nothing.
    VexoDoc movie;
    // The clipboard is called directly, since this document is not the one in the window. The
    // paste has to leave it without layers, unchanged and without an undo step.
    Layer().Clipboard().Paste(movie);
    EXPECT_EQ(movie.CountLayers(), 0);
    EXPECT_FALSE(movie.IsDirty() || movie.IsUndoable());
}

// A pasted or duplicated layer is the layer itself, and an undo puts back what was there, to the last bit of every
// number: six decimals would move its keys and points a little at each of them.
TEST_F(MainLayerTest, PastedDuplicatedAndUndoneLayersKeepTheirNumbersExactly) {
    // None of these fractions has an exact short decimal form, so a copy that went through rounded
    // text would come out with other bits.
    const QK_Vector3 place(1 / 3.0f, 0.1234567f, -2 / 7.0f);
    const QK_Vector2 corner(1 / 7.0f, 2 / 3.0f);
    Named("A")->fTranslation.SetValue(7, place);
    Named("A")->VectorMesh()->GetPoint(0)->fAnimPos.SetValue(0, corner);
    const auto keepsNumbers = [&](VexoLayer* layer) {
        // Compares the bytes, so that even a difference in the last bit counts. The arguments are
        // taken by value so that the results of GetValue have an address to compare at.
        const auto same = [](auto one, auto other) { return std::memcmp(&one, &other, sizeof one) == 0; };
        return layer && same(layer->fTranslation.GetValue(7), place) &&
               same(layer->VectorMesh()->GetPoint(0)->fAnimPos.GetValue(0), corner);
    };

    Send(Msg::Copy);
    Send(Msg::Paste);
    EXPECT_THAT(NamesIn(Panel()), ElementsAre("Shape", "A", "A", "B"));
    const auto child = [](VexoLayer* panel, int index) { return panel->Children()[index].get(); };
    // Index 0 is the shape, 1 the original "A" and 2 the pasted one above it. In the duplicated
    // panel both are checked, since both had to be copied.
    EXPECT_TRUE(keepsNumbers(child(Panel(), 2)));
    Send(Msg::DuplicatePanel);
    ASSERT_TRUE(Panel(1));
    EXPECT_THAT(NamesIn(Panel(1)), ElementsAre("Shape", "A", "A", "B"));
    EXPECT_TRUE(keepsNumbers(child(Panel(1), 1)) && keepsNumbers(child(Panel(1), 2)));
    for (int step = 0; step < 3; ++step)
        Send(Msg::Undo);
    Select({"A"});
    // The cut removes the layer from the document, so the "A" found after the undo is the restored
    // one and shows what the undo step stored.
    Send(Msg::Cut);
    Send(Msg::Undo);
    EXPECT_THAT(NamesIn(Panel()), ElementsAre("Shape", "A", "B"));
    EXPECT_TRUE(keepsNumbers(Named("A")));
}

// Scripts, switch layers and the web player find layers by name, so a duplicate takes a name that no layer beside it
// has. A paste keeps the names it copied (the tests above).
TEST_F(MainLayerTest, DuplicatesByTheMenuTakeNamesThatNoLayerBesideThemHas) {
    VexoLayer* first = Panel();
    first->SetName("Panel 3");
    Send(Msg::NewPanel);
    // A new panel is called "Panel 2" here although the first one has been renamed. Giving it the
    // name "Panel 4" makes 3 and 4 the numbers in use.
    VexoLayer* second = Named("Panel 2");
    ASSERT_TRUE(second);
    second->SetName("Panel 4");
    Select({"A"});
    Menus().CommandChosen(Msg::DuplicatePanel);
    // The copy of "Panel 3" cannot be "Panel 4", which is taken, so it becomes "Panel 5". It is
    // placed directly above its original, and not at the top of the page.
    ASSERT_THAT(NamesIn(Page()), ElementsAre("Panel 3", "Panel 5", "Panel 4"));
    EXPECT_THAT(NamesIn(Named("Panel 5")), ElementsAre("Shape", "A", "B"));
    Select({"A"});
    Menus().CommandChosen(Msg::DuplicatePanel);
    // Now 3, 4 and 5 are taken, so the next copy is "Panel 6". It lands between "Panel 3" and
    // "Panel 5", directly above the panel it was copied from.
    EXPECT_THAT(NamesIn(Page()), ElementsAre("Panel 3", "Panel 6", "Panel 5", "Panel 4"));
    // The undo puts back layers of its own.
    Send(Msg::Undo);
    Send(Msg::Undo);
    EXPECT_THAT(NamesIn(Page()), ElementsAre("Panel 3", "Panel 4"));
}

// A layer whose shape takes its fill from a style of the document keeps that fill in the next document, which gets
// the style once however often it is pasted; the undo of the paste takes the style back too.
TEST_F(MainLayerTest, PastedLayersBringTheStylesTheyUseIntoAnotherDocument) {
    auto style = std::make_unique<M_Style>();
    style->fName = "Brick red";
    style->fFillCol.SetValue(0, QK_ColorVector(rgb_color{180, 40, 20, 255}));
    M_Shape& shape = *Named("A")->VectorMesh()->GetShape(0);
    // Despite its name, this field holds the style's UUID. RelinkStyles below turns it into the
    // pointer that the shape uses, so it has to run after the styles are added.
    shape.fInheritedStyleName = style->fUUID;
    // With its own fill switched off, the shape shows the fill of the inherited style.
    shape.fMyStyle.fDefineFillCol = false;
    Doc()->AddStyle(std::move(style));
    // No shape uses this style, so it must stay behind: the other document ends up with one style
    // and not two.
    Doc()->AddStyle(std::make_unique<M_Style>())->fName = "Unused";
    Doc()->RelinkStyles();
    Send(Msg::Copy);

    fAlerts->WillPress(1);
    Send(Msg::NewEmptyDocument);
    ASSERT_EQ(Doc()->CountStyles(), 0);
    Send(Msg::Paste);
    Send(Msg::Paste);
    ASSERT_EQ(Doc()->CountStyles(), 1);
    EXPECT_EQ(Doc()->Style(0)->fName, "Brick red");
    int pastedCount = 0;
    ForEachLayer(Doc()->Layers(), [&](VexoLayer& layer) {
        if (std::string_view(layer.Name()) != "A")
            return;
        // Counted before the assertions, which leave only the lambda when they fail, so the total
        // still tells whether both pasted layers were met.
        ++pastedCount;
        const M_Shape& pasted = *layer.VectorMesh()->GetShape(0);
        ASSERT_EQ(pasted.fInheritedStyle, Doc()->Style(0));
        EXPECT_EQ(pasted.fInheritedStyle->fFillCol.value, (rgb_color{180, 40, 20, 255}));
    });
    EXPECT_EQ(pastedCount, 2);
    // The first undo takes back the second paste, and the style stays because the first pasted
    // layer still uses it. The second undo removes that layer and the style with it.
    Send(Msg::Undo);
    EXPECT_EQ(Doc()->CountStyles(), 1);
    Send(Msg::Undo);
    EXPECT_EQ(Doc()->CountStyles(), 0);
}

// A style that shares its name with an earlier one, or has none, stays that of the pasted shape, in its own
// document as in another, where the first style of a name still gives way to the document's style of that name.
TEST_F(MainLayerTest, PastedShapesKeepStylesSharingANameOrWithoutOne) {
    for (const char* name : {"Ink", "Ink", ""})
        Doc()->AddStyle(std::make_unique<M_Style>())->fName = name;
    // Sets both style references of the layer's first shape by UUID, since a name could not tell
    // the two "Ink" styles apart. They take effect with the next relinking.
    const auto link = [this](const VexoLayer* layer, M_Style* first, M_Style* second) {
        M_Shape& shape = *layer->VectorMesh()->GetShape(0);
        shape.fInheritedStyleName = first->fUUID;
        shape.fInheritedStyleName2 = second->fUUID;
    };
    // "A" takes the second "Ink" and the nameless style, and "B" takes the first "Ink" twice, so
    // each of the three styles is in use when the layers are copied.
    link(Named("A"), Doc()->Style(1), Doc()->Style(2));
    link(Named("B"), Doc()->Style(0), Doc()->Style(0));
    Doc()->RelinkStyles();
    // Of the pasted layer of the name, which is selected.
    const auto stylesOf = [](const char* name) {
        const std::vector<VexoLayer*> selected = Doc()->SelectedLayers();
        const auto pasted = std::ranges::find(selected, std::string_view(name), &VexoLayer::Name);
        // The lambda returns a value, which rules out ASSERT here. A missing layer is reported and
        // gives an empty list, so the caller's comparison fails as well.
        EXPECT_NE(pasted, selected.end()) << name;
        if (pasted == selected.end())
            return std::vector<const M_Style*>{};
        const M_Shape& shape = *(*pasted)->VectorMesh()->GetShape(0);
        return std::vector<const M_Style*>{shape.fInheritedStyle, shape.fInheritedStyle2};
    };
    Select({"A", "B"});
    Send(Msg::Copy);
    Send(Msg::Paste);
    // In their own document the pasted shapes find all three styles by identity, so nothing is
    // added.
    ASSERT_EQ(Doc()->CountStyles(), 3);
    EXPECT_THAT(stylesOf("A"), ElementsAre(Doc()->Style(1), Doc()->Style(2)));
    EXPECT_THAT(stylesOf("B"), ElementsAre(Doc()->Style(0), Doc()->Style(0)));

    fAlerts->WillPress(1);
    Send(Msg::NewEmptyDocument);
    Doc()->AddStyle(std::make_unique<M_Style>())->fName = "Ink";
    Send(Msg::Paste);
    // The document's own "Ink" stands in for the first one copied, and the second "Ink" and the
    // nameless style come along: 1 + 2 = 3. So "B" now uses style 0, and "A" uses the two that
    // were added.
    ASSERT_EQ(Doc()->CountStyles(), 3);
    EXPECT_STREQ(Doc()->Style(1)->fName, "Ink");
    EXPECT_STREQ(Doc()->Style(2)->fName, "");
    EXPECT_THAT(stylesOf("A"), ElementsAre(Doc()->Style(1), Doc()->Style(2)));
    EXPECT_THAT(stylesOf("B"), ElementsAre(Doc()->Style(0), Doc()->Style(0)));
}

// A style read from a file takes its name as its UUID, and keeps it when renamed: in another document, a style that
// now has that name, made there or read from a file too, is not the pasted shape's.
TEST_F(MainLayerTest, PastedShapesKeepARenamedStyleReadFromAFile) {
    Doc()->SetPath("Story.vexo");
    M_Style* renamed = Doc()->AddStyle(std::make_unique<M_Style>());
    // Sets up the state after the renaming by hand: the UUID is still "Ink" while the name is
    // already "Blue".
    renamed->fUUID = "Ink";
    renamed->fName = "Blue";
    Named("A")->VectorMesh()->GetShape(0)->fInheritedStyleName = renamed->fUUID;
    Doc()->RelinkStyles();
    Select({"A"});
    Send(Msg::Copy);

    // Both rounds paste the same copy, made once above. In the first round only the name of the
    // new document's style clashes with the copied UUID, in the second its UUID does too.
    for (const bool readFromAFile : {false, true}) {
        SCOPED_TRACE(readFromAFile);
        fAlerts->WillPress(1);
        Send(Msg::NewEmptyDocument);
        M_Style* ink = Doc()->AddStyle(std::make_unique<M_Style>());
        ink->fName = "Ink";
        if (readFromAFile)
            ink->fUUID = "Ink";
        Send(Msg::Paste);
        // The document's "Ink" and the pasted "Blue" have to stand side by side. If either clash
        // were taken for a match, there would be a single style and the shape would change its
        // look.
        ASSERT_EQ(Doc()->CountStyles(), 2);
        const std::vector<VexoLayer*> selected = Doc()->SelectedLayers();
        ASSERT_EQ(selected.size(), 1U);
        const M_Style* pasted = selected[0]->VectorMesh()->GetShape(0)->fInheritedStyle;
        ASSERT_NE(pasted, nullptr);
        EXPECT_STREQ(pasted->fName, "Blue");
        EXPECT_EQ(Doc()->Style(0), ink);
    }
}

TEST_F(MainLayerTest, ClearLeavesWhatIsLockedAndTheLastPage) {
    // "B" is locked and lies in the selected panel, so the panel cannot go without taking it
    // along. Only "A" is removed, though all three were selected.
    Named("B")->SetLocked(true);
    Select({"B", "Panel", "A"});
    Send(Msg::Clear);
    EXPECT_THAT(NamesIn(Panel()), ElementsAre("Shape", "B"));

    Named("B")->SetLocked(false);
    // With nothing locked the panel goes together with what it holds, and the selection falls back
    // to the page.
    Select({"Panel", "B"});
    Send(Msg::Clear);
    EXPECT_THAT(NamesIn(Page()), IsEmpty());
    EXPECT_EQ(Doc()->SelLayer(), Page());
    // The page is now selected and is the only one, so clearing it has no effect.
    Send(Msg::Clear);
    ASSERT_EQ(PlixUtils::CountPages(Doc()), 1);

    Send(Msg::AddScene);
    const VexoLayer* second = Page();
    // The added scene is the last one, so going to the next wraps round to the first. That page
    // can then be cleared, because another remains.
    Send(Msg::NextScene);
    EXPECT_EQ(PlixUtils::CurrentPageID(Doc()), 0);
    Send(Msg::Clear);
    EXPECT_EQ(PlixUtils::CountPages(Doc()), 1);
    // The same object is expected and not only an equal page: clearing one page leaves the other
    // in place.
    EXPECT_EQ(Page(), second);
}

TEST_F(MainLayerTest, ClearLeavesAPanelItsShape) {
    // The panel's lowest layer gone, nothing but the shape lies below it to be selected.
    Send(Msg::PanelView);
    Send(Msg::Clear);
    ASSERT_EQ(Doc()->SelLayer(), Named("Shape"));
    Send(Msg::Clear);
    // Picked last, the shape stays and the others go all the same, at the key as through the menu.
    Select({"B", "Shape"});
    // This key goes through real input and is handled some time later, so the result is waited for
    // instead of being checked at once.
    RealKey("Delete");
    ASSERT_TRUE(WaitFor([] { return NamesIn(Panel()) == std::vector<std::string>{"Shape"}; }));
    Send(Msg::Undo);
    EXPECT_THAT(NamesIn(Panel()), ElementsAre("Shape", "B"));
    // The same two layers in the other order, so that the outcome does not depend on which of them
    // was picked last.
    Select({"Shape", "B"});
    Send(Msg::Clear);
    ASSERT_TRUE(Panel());
    EXPECT_THAT(NamesIn(Panel()), ElementsAre("Shape"));

    const std::string story = fHome.Path("Story.plix");
    Send(Msg::SaveAs, story);
    Send(Msg::Close);
    // Reading the story back shows that a panel with nothing but its shape survives being saved.
    Send(Msg::Open, story);
    ASSERT_TRUE(Doc() && Panel());
    EXPECT_THAT(NamesIn(Panel()), ElementsAre("Shape"));
}

TEST_F(MainLayerTest, ThePanelViewResumesItsPanelOrFallsBack) {
    Send(Msg::NewPanel);
    // The three umlauts take two bytes each in UTF-8. The caption keeps 49 + 1 = 50 characters,
    // which are 51 bytes, so the cut has to count characters and must not split one.
    Panel(1)->SetName((std::string(49, 'x') + "äöü").c_str());
    // An offset of -9 makes the panel begin at frame 9 of the scene. The panel view goes there,
    // and its frame field shows the panel's own frame, 9 - 9 = 0.
    Panel(1)->SetTimingOffset(-9);
    Doc()->SetSelLayer(Panel(1));
    ClickButton(ToolBars().fViewModeBar, 2);
    EXPECT_EQ(Doc()->CurFrame(), 9);
    EXPECT_EQ(ToolBars().FrameValue(), 0);
    EXPECT_EQ(ModeIndicator::ViewCaption(VexoGlobals::PlixViewMode), "View: Panel (" + std::string(49, 'x') + "ä...)");

    Send(Msg::CameraView);
    // With the page selected no panel is named, so the view returns to the one it showed last.
    // That panel is locked: it gets selected, but the camera view stays, its button stays active
    // and one alert is shown.
    Doc()->SetSelLayer(Page());
    Panel(1)->SetLocked(true);
    ClickButton(ToolBars().fViewModeBar, 2);
    EXPECT_EQ(Doc()->SelLayer(), Panel(1));
    EXPECT_EQ(VexoGlobals::PlixViewMode, PLIX_VIEW_CAMERA);
    EXPECT_TRUE(ToolBars().fViewModeBar->IsButtonActive(Msg::CameraView));
    EXPECT_EQ(fAlerts->Take().size(), 1u);
}

TEST_F(MainLayerTest, KeysStepNudgeAndSelect) {
    Press(KEY_RIGHT, MODIFIER_SHIFT);
    Press(KEY_LEFT);
    // Shift makes the arrow key go 30 frames at once, and the plain arrow goes back one: 0 + 30 -
    // 1 = 29.
    EXPECT_EQ(Doc()->CurFrame(), 29);
    EXPECT_TRUE(ToolBars().fPlaybackBar->IsButtonEnabled(Msg::FirstFrame));
    EXPECT_STREQ(Layer().GetStatusBar()->TextRight(), "Frame: 29 (scene), 29 (panel)");

    Press(KEY_RIGHT, MODIFIER_OPTION);
    // Moving a layer one frame later lowers its offset by one, because the layer's own frame is
    // the document's frame plus the offset.
    EXPECT_EQ(Named("A")->TimingOffset(), -1);
    Send(Msg::Undo);
    EXPECT_EQ(Named("A")->TimingOffset(), 0);
    // A hand-made story may time a layer at an end of the range: a nudge beyond it leaves the layer there.
    for (const auto& [offset, key] : {std::pair{INT_MIN, KEY_RIGHT}, std::pair{INT_MAX, KEY_LEFT}}) {
        Named("A")->SetTimingOffset(offset);
        Press(key, MODIFIER_OPTION);
        EXPECT_EQ(Named("A")->TimingOffset(), offset);
    }
    Named("A")->SetTimingOffset(0);

    Send(Msg::NewPanel);
    Doc()->SetSelLayer(Panel(1));
    Press(KEY_TAB);
    EXPECT_EQ(Doc()->SelLayer(), Panel(0));
    Press(KEY_TAB, MODIFIER_SHIFT);
    EXPECT_EQ(Doc()->SelLayer(), Panel(1));
    Press(KEY_UP);
    EXPECT_EQ(Doc()->SelLayer(), Panel(0));
    Press(KEY_UP);
    EXPECT_EQ(Doc()->SelLayer(), Panel(1)) << "from the first row to the last";

    const float rotation = Layer().CurEditView()->Graphics()->ViewRotation();
    Press('[', MODIFIER_OPTION);
    // The step is 5 degrees, which is about 0.0872665 in radians.
    EXPECT_NEAR(Layer().CurEditView()->Graphics()->ViewRotation() - rotation, 0.0872665f, 1e-5f);
}

// A hand-made story may time a layer at an end of the range: a key that a command sets at the current frame goes to
// that end, as far as the layer's frames reach, rather than round to the other.
TEST_F(MainLayerTest, ACommandKeysALayerTimedAtAnEndOfTheRangeThere) {
    const struct {
        // The layer's frame is the document's frame plus the offset. At frame 5, 5 + INT_MAX - 2
        // is three past the end and becomes INT_MAX; at frame -5 the sum is three below INT_MIN
        // and becomes INT_MIN. The other key, at 0, was there before, and keys are listed in
        // ascending order.
        int offset;
        std::vector<int> keys;
    } kEnds[] = {{INT_MAX - 2, {0, INT_MAX}}, {INT_MIN + 2, {INT_MIN, 0}}};
    for (const auto& [offset, keys] : kEnds) {
        SCOPED_TRACE(offset);
        Named("A")->SetTimingOffset(offset);
        Doc()->SetCurFrame(offset < 0 ? -5 : 5);
        Send(Msg::AddObjectStopPoint);
        std::vector<int> keyed;
        for (int id = 0; id < Named("A")->fTranslation.CountKeys(); ++id)
            keyed.push_back(Named("A")->fTranslation.GetKeyWhen(id));
        EXPECT_EQ(keyed, keys);
        Send(Msg::Undo);
    }
}

// The page shown moves with the document's camera, and its own channels hold its moves as they were when it was last
// left, saved or played: a camera key put beyond its end, or taken away there, changed its length only from then on.
TEST_F(MainLayerTest, ThePageIsAsLongAsItsCameraMovesAsTheExportLaysItOut) {
    const int before = Doc()->EndFrame();
    Doc()->SetCurFrame(before + 30);
    Send(Msg::AddCameraStopPoint);
    EXPECT_EQ(Doc()->EndFrame(), before + 30);
    {
        // While this object lives the story is laid out as for playback, and its end lies one
        // frame later. The block ends that before the next edit is made.
        const PlaybackTiming laidOut(*Doc());
        EXPECT_EQ(Doc()->EndFrame(), 1 + before + 30);
    }
    Doc()->SetCurFrame(before + 10);
    // The camera key at before + 30 lies after the current frame and is removed. The length goes
    // back to what it was, and does not stop at before + 10.
    Send(Msg::ClearCameraAfterFrame);
    EXPECT_EQ(Doc()->EndFrame(), before);
}

TEST_F(MainLayerTest, OnlyATapOfTheSpaceBarPlaysAndEditingStopsPlayback) {
    fClock.emplace();
    // The key is pressed and released by separate calls so that time can pass between them. Held
    // for 1.5 seconds it counts as holding the space bar and not as a tap, so nothing plays.
    Window().OnKeyDown(' ', 0, 0);
    EXPECT_TRUE(Layer().IsSpaceDown());
    fClock->Advance(1.5);
    Window().OnKeyUp(' ', 0, 0);
    EXPECT_FALSE(Layer().IsPlaying() || Layer().IsSpaceDown());

    Press(' ');
    fClock->Advance(0.1);
    EXPECT_EQ(Doc()->CurFrame(), 4);
    EXPECT_FALSE(ToolBars().fPlaybackBar->IsButtonEnabled(Msg::NextFrame));
    Press(' ');
    EXPECT_FALSE(Layer().IsPlaying());
    EXPECT_TRUE(ToolBars().fPlaybackBar->IsButtonEnabled(Msg::NextFrame));

    Select({"A"});
    Send(Msg::Copy);
    ClickButton(ToolBars().fPlaybackBar, 3);
    ASSERT_TRUE(Layer().IsPlaying());
    Send(Msg::Paste);
    EXPECT_FALSE(Layer().IsPlaying());
    Send(Msg::Undo);
    // The paste was made during playback. Undoing it must not bring back a page whose timing had
    // been shifted for playing.
    EXPECT_EQ(Page()->TimingOffset(), 0);
}

TEST_F(MainLayerTest, APerformanceKeyInsertsItsActionAndPlaybackGoesOn) {
    fClock.emplace();
    VexoLayer* actor = Named("A");
    actor->ActivatePose("Jump", true);
    // Set while "Jump" is active, so this key belongs to the action and not to the layer's main
    // channel. The next line leaves the action again before it gets its key.
    actor->fRotationZ.SetValue(1, 1);
    actor->ActivatePose(nullptr, false);
    actor->SetPoseKey(0, 'J');
    PlixUtils::SetPanelDuration(Panel(), 50);
    Send(Msg::PanelView);
    Doc()->SetClean();

    // This nudge is the earlier edit that the undo steps at the end must keep apart from the
    // inserted action.
    Press(KEY_LEFT, MODIFIER_OPTION);
    ASSERT_EQ(actor->TimingOffset(), 1);

    Send(Msg::TogglePlayback);
    fClock->Advance(0.1);
    // The action was given a capital 'J' and answers to the small letter too. A letter without an
    // action, like the 'k' below, stops playback instead.
    Press('j');
    EXPECT_TRUE(Layer().IsPlaying() && Doc()->IsDirty() && actor->fRotationZ.HasKey(4));
    Press('k');
    EXPECT_FALSE(Layer().IsPlaying());

    // The action is an edit of its own: undo takes it back alone, and then the earlier edit.
    Send(Msg::Undo);
    // The undo has replaced the layer, so the pointer is fetched again before it is used.
    actor = Named("A");
    EXPECT_FALSE(actor->fRotationZ.HasKey(4));
    EXPECT_EQ(actor->TimingOffset(), 1);
    Send(Msg::Undo);
    EXPECT_EQ(Named("A")->TimingOffset(), 0);
    Send(Msg::Redo);
    Send(Msg::Redo);
    actor = Named("A");
    EXPECT_TRUE(actor->TimingOffset() == 1 && actor->fRotationZ.HasKey(4));
}

TEST_F(MainLayerTest, ToolsFollowTheirKeysTheViewModesAndBeginnerMode) {
    // Gives an empty string when no tool is current, so a comparison fails with a readable message
    // instead of a crash.
    const auto current = [] { return std::string(Layer().CurTool() ? Layer().CurTool()->fTableName.Buffer() : ""); };
    Layer().ActivateToolByName("QK_Move");
    // With the command modifier the letter is a shortcut and no tool key, so the tool stays. Shift
    // with the same letter does pick a tool.
    Press('p', MODIFIER_COMMAND);
    EXPECT_EQ(current(), "QK_Move");
    Press('P', MODIFIER_SHIFT);
    EXPECT_EQ(current(), "QK_AddPanel");

    // Camera and panel view have tools of their own, and director view brings back its own.
    Layer().ActivateToolByName("QK_AddPoint");
    Send(Msg::CameraView);
    EXPECT_EQ(current(), "QK_Camera");
    Send(Msg::PanelView);
    EXPECT_EQ(current(), "QK_Move");
    Send(Msg::DirectorView);
    EXPECT_EQ(current(), "QK_AddPoint");

    // At frame 0 the point tools take a tap of the space bar, which then does not play.
    ScriptManager& scripts = *AppHost::Current().Scripts();
    // Replaces the tool's key handler with one that records the key code. RunLua returns the error
    // text, so an empty string means that the script ran.
    ASSERT_EQ(RunLua(scripts, "function QK_AddPoint:OnKeyDown(context, event) spaceCode = event.keyCode end"), "");
    fClock.emplace();
    Press(' ');
    EXPECT_FALSE(Layer().IsPlaying());
    EXPECT_EQ(RunLua(scripts, "assert(spaceCode == 32)"), "");

    const ScopedValue beginner(VexoGlobals::BeginnerMode, true);
    // In beginner mode the request for this tool is not followed, and the current one stays. The
    // scoped value puts the mode back at the end of the test.
    Layer().ActivateToolByName("QK_Move");
    EXPECT_EQ(current(), "QK_AddPoint");
}

TEST_F(MainLayerTest, DroppedFilesAreImportedOrOpened) {
    QK_BaseImage picture(8, 8);
    picture.Clear({0, 128, 255, 255});
    QK_StringList paths;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        const std::string path = fHome.Path(name);
        ASSERT_EQ(QK_ImageIo::SaveImage(path.c_str(), &picture, QK_ImageIo::Format_PNG, 100), 0);
        paths.Add(path.c_str());
    }
    // Counts the images directly in the first panel of the shown page, and needs a document to be
    // open.
    const auto countImages = [] {
        return std::ranges::count_if(Panel()->Children(),
                                     [](const auto& layer) { return layer->LayerType() == LT_IMAGE; });
    };
    Layer().OnFileDrop(paths, {100, 100}, 0);
    // The pictures come in after the drop has returned, so their number is waited for.
    EXPECT_TRUE(WaitFor([&] { return countImages() == 3; }));
    EXPECT_THAT(fAlerts->Take(), testing::IsEmpty());

    // Those of no kind that is imported are told of, all in one, after the others went in.
    QK_StringList mixed;
    mixed.Add(fHome.Write("notes.txt", "words").c_str());
    // One picture stands between two files that cannot be imported, so the first failure must not
    // stop the rest: 3 + 1 = 4 images.
    mixed.Add(paths.begin()->Buffer());
    mixed.Add(fHome.Write("README", "words").c_str());
    Layer().OnFileDrop(mixed, {100, 100}, 0);
    EXPECT_TRUE(WaitFor([&] { return countImages() == 4; }));
    Settle();
    EXPECT_THAT(fAlerts->Take(), testing::ElementsAre("Some files were not imported."));
    EXPECT_THAT(fAlerts->LastLines(),
                testing::Contains("notes.txt: This program imports no kind of file whose name ends in \".txt\".\n"
                                  "README: Its name does not say what kind of file it is."));
    QK_StringList one;
    one.Add(fHome.Write("notes.txt", "words").c_str());
    Layer().OnFileDrop(one, {100, 100}, 0);
    Settle();
    EXPECT_THAT(fAlerts->Take(), testing::ElementsAre("A file was not imported."));
    EXPECT_EQ(countImages(), 4);

    // Without a document the first file is opened, and the others are left.
    const std::string story = fHome.Path("Dropped.plix");
    // The story is saved with its four images. After the drop there must still be four, which
    // shows that the picture dropped along with it was not imported.
    Send(Msg::SaveAs, story);
    Send(Msg::Close);
    ASSERT_EQ(Doc(), nullptr);
    QK_StringList openThese;
    openThese.Add(story.c_str());
    openThese.Add(paths.begin()->Buffer());
    Layer().OnFileDrop(openThese, {100, 100}, 0);
    Settle();
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(countImages(), 4);
    EXPECT_FALSE(Doc()->IsDirty());
}

TEST_F(MainLayerTest, TheToolBarsFieldsTakeWhatIsTyped) {
    const ScopedValue splitWidth(VexoGlobals::PlixSplitWidth, 32.0f);
    // Types as a user would: the click gives the field the focus, selecting its text lets the
    // typing replace it, and Return makes the value take effect.
    const auto type = [](QK_TextControl* field, const char* text) {
        Click(field);
        field->SelectAll();
        TypeText(&Window(), text);
        Press(KEY_RETURN);
    };
    const struct {
        const char* typed;
        float stored;
        const char* shown;
    } widths[] = {{"300", 256, "256"}, {"0", 1, "1"}, {"040", 40, "040"}};
    for (const auto& width : widths) {
        type(ToolBars().fSplitWidthField, width.typed);
        EXPECT_EQ(VexoGlobals::PlixSplitWidth, width.stored);
        EXPECT_STREQ(ToolBars().fSplitWidthField->Value(), width.shown);
    }
    type(ToolBars().fFrameField, "42");
    EXPECT_EQ(Doc()->CurFrame(), 42);

    // Ctrl+A selects the field's text, and not the layers.
    Click(ToolBars().fSplitWidthField);
    TypeText(&Window(), "9");
    // If this did not select the "9", the field would hold "964" and the width would end up at 256
    // instead of 64.
    Press('a', MODIFIER_COMMAND);
    TypeText(&Window(), "64");
    Press(KEY_RETURN);
    EXPECT_EQ(VexoGlobals::PlixSplitWidth, 64);
    EXPECT_EQ(Doc()->CountSelectedLayers(), 1);

    const ScopedValue timeCodes(VexoGlobals::UseSMPTE, true);
    // A short time code is filled up from the left, so "2:05" means two seconds and five frames.
    type(ToolBars().fFrameField, "2:05");
    EXPECT_EQ(ToolBars().FrameValue(), Doc()->CurFrame());
    EXPECT_STREQ(ToolBars().fFrameField->Value(), "00:00:02:05");
    // After Return the focus is back in the edit view, so the next keys reach the tools and not
    // the field.
    EXPECT_EQ(Layer().FocusView(), Layer().CurEditView());
}

TEST_F(MainLayerTest, CyclingSkipsDisabledCreateToolsAndADisabledToolGivesWayToTheFirstMoveTool) {
    const auto current = [] { return std::string(Layer().CurTool()->fTableName.Buffer()); };
    // Redefines the tool's IsEnabled in Lua and then has the tool bars ask again, since the script
    // alone changes nothing on screen. A failed assertion leaves only this lambda.
    const auto disable = [](const char* table) {
        ASSERT_EQ(
            RunLua(*AppHost::Current().Scripts(), "function " + std::string(table) + ":IsEnabled() return false end"),
            "");
        ToolBars().Disenable();
    };
    Layer().ActivateToolByName("QK_CreateShape");
    ToolBars().CyclePanelTools(true);
    EXPECT_EQ(current(), "QK_AddPanel") << "forward from the last comes the first";
    // This tool lies between the panel tool and the text tool, so the cycle has to pass over it in
    // both directions.
    disable("QK_CutPanels");
    ToolBars().CyclePanelTools(true);
    EXPECT_EQ(current(), "QK_Text");
    ToolBars().CyclePanelTools(false);
    EXPECT_EQ(current(), "QK_AddPanel");

    // The tool that is switched off here is the current one, so another has to take its place at
    // once, and the create bar is left without an active, enabled tool.
    disable("QK_AddPanel");
    EXPECT_EQ(current(), "QK_Move");
    EXPECT_FALSE(ToolBars().fCreateBar->IsActiveEnabled());
}

TEST_F(MainLayerTest, TheViewsFollowTheDraggedTimelineAndDividers) {
    const int top = Layer().Timeline()->Frame().top;
    // The divider is caught four pixels above the timeline and moved up by 50, so the timeline's
    // top moves by the same 50. The edit view ends nine pixels above that, at top - 59.
    Drag({&Window(), {400, top - 4}}, {&Window(), {400, top - 54}});
    EXPECT_EQ(Layer().Timeline()->Frame().top, top - 50);
    EXPECT_EQ(Layer().CurEditView()->Frame(), QK_Rect(0, 0, Layer().Bounds().right, top - 59));

    Layer().CreateViewports(2);
    // Two pixels past the first viewport's right edge lies the divider between the two. Dropped at
    // 200, it puts the second viewport's left edge at 203.
    const int gap = Layer().Viewport(0)->Frame().right + 2;
    Drag({&Window(), {gap, 100}}, {&Window(), {200, 100}});
    EXPECT_EQ(Layer().Viewport(1)->Frame().left, 203);
    // A click with the right button is enough to make the viewport the current one.
    Click(Layer().Viewport(1), BUTTON_RIGHT);
    EXPECT_EQ(Layer().CurEditView(), Layer().Viewport(1));

    Send(Msg::DockTimeline);
    // With the timeline no longer docked the viewports take over its space and reach down to one
    // pixel above the status bar.
    EXPECT_EQ(Layer().Viewport(1)->Frame().bottom, Layer().GetStatusBar()->Frame().top - 1);
}

}  // namespace
