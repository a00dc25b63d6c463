/*
 * Drives the layer settings dialog over a story with pages, panels, drawings, pictures, a movie
 * and a sound. A test opens the dialog on a selection, edits its fields or sends it the messages
 * of its buttons, and ends it with Return or Escape; then it looks at the layers themselves. Where
 * nothing else may change, the whole document is written out as text before and after and the two
 * are compared. The tests also cover what happens around the dialog: undo, locks, changes of
 * selection, and layers renamed or replaced while it is open.
 */
#include "app/dialogs/layer_dlog.h"

#include <cmath>

#include "app/dialogs/brush_dlog.h"
#include "app/dialogs/layer/audio_tab.h"
#include "app/dialogs/layer/general_tab.h"
#include "app/dialogs/layer/html_export_tab.h"
#include "app/dialogs/layer/image_tab.h"
#include "app/dialogs/layer/shadow_tab.h"
#include "app/messages.h"
#include "base/message/qk_notification_center.h"
#include "base/text/app_strings.h"
#include "base/util/scope_guard.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "engine/story/scene_style.h"
#include "engine/story/story_settings.h"
#include "engine/style/m_brush.h"
#include "engine/style/m_style.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_tab_view.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_wnd.h"
#include "tests/app/support/fake_app_host.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/layer_in_place.h"
#include "tests/engine/support/media_scene.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/screenshot.h"
#include "tests/gui/support/synthetic_input.h"
#include "tests/support/found.h"

namespace {

/// A story of two pages; the second, current, page holds a second panel, a floater drawing, a picture, a movie and a
/// sound, and each panel holds a drawing. Settings differ from layer to layer, so that a copy shows.
class LayerSettings : public GuiTest {
protected:
    // The host takes a raw pointer to the document, so it relies on fDoc being declared, and thus
    // built, before it and destroyed after it.
    LayerSettings() : fDoc(NewStory(2)), fHost(fDoc.get()) {
        fDoc->SetShape(640, 480);
        VexoLayer* first = Page(0);
        VexoLayer* second = Page(1);
        first->SetName("Opening");
        second->SetName("Ending");
        // The page switch refers to a page by its name, so this key has to come after the pages
        // are named. It makes the second page the one shown from frame 0.
        PlixUtils::PageSwitch(fDoc.get())->SetValue(0, "Ending");
        PlixUtils::AddPanel(second, 2, 1.5f, false);
        PlixUtils::SetPageDuration(first, 48);
        NewBoxLayer(*fDoc, "Inside A", 0.5f, 0.5f, PlixUtils::GetPanel(second, 0));
        NewBoxLayer(*fDoc, "Inside B", 0.5f, 0.5f, PlixUtils::GetPanel(second, 1));
        NewBoxLayer(*fDoc, "Floater", 0.5f, 0.5f, second);
        PlixUtils::GetPanel(second, 0)->SetName("Panel A");
        PlixUtils::GetPanel(second, 1)->SetName("Panel B");

        VexoLayer& other = *LayerNamed(*fDoc, "Inside B");
        // Lengths are stored as fractions of the document's height: 5 pixels on a page 480 high
        // are 5 / 480. A test that compares in pixels multiplies by 480 again.
        other.fBlur.SetValue(0, 5.f / 480);
        other.SetBlendingMode(BM_MULTIPLY);
        other.fLayerShadow.SetValue(0, true);
        other.fLayerOutline.SetValue(0, true);
        // Wider than the fields show: an untouched dialog must not cut them.
        LayerNamed(*fDoc, "Inside A")->fOutlineWidth.SetValue(0, 45.f / 480);
        LayerNamed(*fDoc, "Inside A")->fShadowBlur.SetValue(0, 300.f / 480);
        LayerNamed(*fDoc, "Inside A")->fShadingContraction.SetValue(0, 40.f / 480);
        LayerNamed(*fDoc, "Inside A")->Metadata()->Set("html_export_click_action", "scene:next");

        // The first page's camera moves are its own; the document's camera holds the current page's.
        PlixUtils::SetCurrentPage(fDoc.get(), 0);
        fDoc->fCameraZoom.SetValue(10, 2.f);
        PlixUtils::SetCurrentPage(fDoc.get(), 1);
        fDoc->fCameraZoom.SetValue(20, 0.5f);
        // The zoom key at frame 20 was put on the document's camera; this stores it in the page's
        // own channels too. A later key on the document's camera is not in those channels until
        // the next save.
        PlixUtils::SavePageCameraMoves(fDoc.get(), second);

        auto& picture = AddImage("Picture", fFiles.Quadrants("picture.png"));
        // The effect is off but has values of its own, which differ from those of the next
        // picture, so that both a lost value and one carried over to the other picture show up in
        // the document's text.
        picture.SetToonEffect(false, 0, 0, 30, 40, 0, 0, 4);
        AddImage("Picture 2", fFiles.Quadrants("picture2.png")).SetToonEffect(true, 12, 30, 50, 60, 10, -10, 8);
        AddImage("Movie", fFiles.NumberedMovie("movie.mov", 12, 12, "sine=frequency=440:duration=1"))
            .SetMovieLooping(true);
        auto* sound = NewLayer<AudioLayer>(*fDoc, "Sound", second);
        sound->SetAudioFile(fFiles.Sound("tone.wav", "sin(2*PI*440*t)", 0.5f).c_str());
        sound->fAudioLevel.SetValue(0, 0.5f);
        fDoc->SetCurFrame(0);
        PlixUtils::UpdateDocumentDuration(fDoc.get());
    }

    // The body of a destructor runs before the members go, so a dialog that a test left open is
    // dismissed, and its pending messages handled, while the document and the host still exist.
    ~LayerSettings() override {
        if (fDialog)
            fDialog->DismissDialog();
        Settle();
    }

    VexoLayer* Page(int index) const { return PlixUtils::GetPage(fDoc.get(), index); }
    VexoLayer* Named(const char* name) const { return LayerNamed(*fDoc, name); }

    ImageLayer& AddImage(const char* name, const std::string& path) {
        auto* image = NewLayer<ImageLayer>(*fDoc, name, Page(1));
        image->SetSourceImage(path.c_str());
        return *image;
    }

    /// Selects the layers, `primary` as the one that the dialog shows, and opens it.
    LayerDlog& Open(const char* primary, const std::vector<const char*>& others = {}) {
        fDoc->SetSelLayer(Named(primary));
        for (const char* name : others)
            fDoc->SetSelLayer(Named(name), true, false);
        // Selected once more after the others, so that the last layer selected is also the one
        // handed to the dialog.
        fDoc->SetSelLayer(Named(primary), true, false);
        fDialog = new LayerDlog(nullptr, fDoc.get(), Named(primary));
        fDialog->DoModeless(false);
        AwaitWindow(fDialog->DialogWnd());
        return *fDialog;
    }

    void Press(int key, unsigned modifiers = 0) {
        // Return and Escape may close the dialog. Settling lets that finish, so that fDialog can
        // be tested afterwards; a reference that Open returned must not be used once the dialog
        // has closed.
        PressKey(fDialog->DialogWnd(), key, modifiers);
        Settle();
    }

    /// Types the opacity, in percent, and presses Return.
    void EnterOpacity(LayerDlog& dialog, const char* percent) {
        // The text goes in through a click and key presses, as a user would enter it, where most
        // tests set the field's value directly. Selecting all first makes the typed number replace
        // the old one instead of joining it.
        QK_TextControl* opacity = dialog.General()->OpacityField();
        Click(opacity);
        opacity->SelectAll();
        TypeText(dialog.DialogWnd(), percent);
        Press(KEY_RETURN);
    }

    template <class Tab>
    Tab& TabOf(LayerDlog& dialog, const char* label) {
        // The shown layer must have the tab, as TabLabelled returns null for a label that is not
        // there. A tab of another class than the one asked for throws std::bad_cast.
        return dynamic_cast<Tab&>(*dialog.TabLabelled(label));
    }

    MediaFiles fFiles;
    std::unique_ptr<VexoDoc> fDoc;
    FakeAppHost fHost;
    // Turns null when the dialog is destroyed, which is how a test tells a closed dialog from one
    // that stayed open.
    WeakPtr<LayerDlog> fDialog;
};

// TabLabelled takes these strings whole, while the label on the tab itself is what AppString makes
// of them.
constexpr const char* kGeneral = "/Dialogs/LayerSettings/General=General";
constexpr const char* kImage = "/Dialogs/LayerSettings/Image=Image";
constexpr const char* kHTML = "/Dialogs/LayerSettings/HTMLExport=HTML Export";

struct Selection {
    const char* primary;
    std::vector<const char*> others;
};

TEST_F(LayerSettings, OKAndApplyWithNothingTouchedChangeNothing) {
    // The pairs mix kinds of layers and put differing settings side by side, so that a field
    // written to the whole selection without having been edited changes the text. "Inside A" adds
    // values too wide for their fields: its outline of 45 pixels must not come back as the 30 that
    // the field shows.
    const Selection selections[] = {
        {"Ending", {"Opening"}},
        {"Panel B", {"Inside A"}},
        {"Inside A", {"Inside B", "Floater"}},
        {"Floater", {"Sound"}},
        {"Picture", {"Picture 2"}},
        {"Picture 2", {"Picture", "Movie"}},
        {"Movie", {}},
        {"Sound", {"Movie"}},
        {"Panel A", {}},
        {"Opening", {"Ending", "Panel B"}},
    };
    for (const Selection& selection : selections) {
        // Taken anew for each selection, so that a change made by one of them is not reported
        // again for those after it.
        const std::string before = DocumentText(*fDoc);
        LayerDlog& dialog = Open(selection.primary, selection.others);
        EXPECT_EQ(dialog.IsMultiSelection(), !selection.others.empty()) << selection.primary;
        // Apply shows the toon preview again, so the document is compared once the dialog is closed.
        dialog.HandleMessage(std::make_unique<QK_Message>(LayerDlog::kApply).get());
        Press(KEY_RETURN);
        EXPECT_FALSE(fDialog) << selection.primary;
        EXPECT_EQ(DocumentText(*fDoc), before) << selection.primary;
    }
}

TEST_F(LayerSettings, ChangingOnlyTheOpacityOfTwoLayersChangesOnlyTheirOpacity) {
    VexoLayer& other = *Named("Inside B");
    // An edited layer keeps the motion assist setting that it had by default.
    PlixUtils::IsKeyframeSynchronizationOn(Named("Inside A"));
    // The expected text is made ahead of the edit: the other layer gets the opacity the dialog
    // will give it, the document is written out, and the opacity is put back to 1 so that the
    // dialog starts from the unedited state.
    const std::string otherBefore = [&] {
        other.fAlpha.SetValue(0, 0.25f);
        const std::string text = DocumentText(*fDoc);
        other.fAlpha.SetValue(0, 1.f);
        return text;
    }();

    LayerDlog& dialog = Open("Inside A", {"Inside B"});
    ASSERT_TRUE(dialog.IsMultiSelection());
    EnterOpacity(dialog, "25");

    EXPECT_FLOAT_EQ(Named("Inside A")->fAlpha.GetValue(0), 0.25f);
    // With this layer's opacity restored, the document should differ from its first state by the
    // other layer's opacity alone, which is just what the expected text holds. One comparison then
    // covers every other setting of both layers.
    Named("Inside A")->fAlpha.SetValue(0, 1.f);
    EXPECT_EQ(DocumentText(*fDoc), otherBefore) << "nothing but the two opacities changed";
}

// Layers sorted by depth that meet keep the order the frames before left them in; OK leaves it so, as a render of
// the saved story has it, where it used to sort them again from their stacking order: here "Near", stacked on top,
// sank behind the others at frame 5 and is level with them again at frame 20.
TEST_F(LayerSettings, OKLeavesLayersSortedByDepthInTheOrderOfARender) {
    // Pictures and movies go straight to a frame, as a preview.
    for (const char* name : {"Picture", "Picture 2", "Movie"})
        static_cast<GroupLayer*>(Page(1))->RemoveLayer(Named(name), true);
    fDoc->SetDepthSorted(true);
    VexoLayer* near = NewBoxLayer(*fDoc, "Near", 0.5f, 0.5f);
    // The layer leaves the common depth at frame 5 and is back at 0 from frame 10 on. At frame 20
    // the depths alone therefore no longer say where it belongs; its place comes from the frames
    // played before.
    for (const auto& [frame, z] : {std::pair{0, 0.0f}, {5, -0.5f}, {10, 0.0f}, {40, 0.0f}})
        near->fTranslation.SetValue(frame, {0, 0, z});
    const auto order = [](const VexoDoc& doc) {
        std::vector<std::string> names;
        for (const VexoLayer* layer : doc.DrawingOrder())
            names.emplace_back(layer->Name());
        return names;
    };
    VexoRenderMgr::ShowFrameForEditing(*fDoc, 20, false);
    // First in the drawing order means drawn beneath the rest. Without this check the test could
    // pass on a document in which the layer had not sunk at all.
    ASSERT_EQ(First(order(*fDoc)), "Near");

    LayerDlog& dialog = Open("Near");
    EnterOpacity(dialog, "25");
    ASSERT_FLOAT_EQ(Named("Near")->fAlpha.GetValue(20), 0.25f);

    // The reference is a fresh document read from the saved text and brought to the same frame, so
    // it holds nothing of the order that the edited document had in memory.
    const std::unique_ptr<VexoDoc> saved = ReadDocument(DocumentText(*fDoc));
    VexoRenderMgr::BringDocumentToFrame(*saved, 20, false);
    EXPECT_EQ(order(*fDoc), order(*saved));
}

TEST_F(LayerSettings, CopyAllCopiesTheTabButNotTheName) {
    LayerDlog& dialog = Open("Inside A", {"Inside B"});
    dialog.General()->CopyAllBox()->SetValue(true);
    Press(KEY_RETURN);
    // Finding the layer by its old name is itself the check that the name was not copied.
    VexoLayer& other = *Named("Inside B");
    EXPECT_EQ(other.BlendingMode(), BM_NORMAL);
    EXPECT_FLOAT_EQ(other.fBlur.GetValue(0), 0.f);
    EXPECT_FALSE(other.fLayerOutline.GetValue(0));
    // The source's outline is 45 pixels wide but its field stops at 30. Copying sends what the
    // fields show, so the other layer gets 30 / 480, whereas a plain OK leaves the 45 alone.
    EXPECT_FLOAT_EQ(other.fOutlineWidth.GetValue(0) * 480, 30.f) << "the width as the field shows it";
    EXPECT_TRUE(other.fLayerShadow.GetValue(0)) << "another tab";
}

TEST_F(LayerSettings, RenamingRenamesEverySelectedLayerAndKeepsPagesApart) {
    LayerDlog& dialog = Open("Ending", {"Opening"});
    dialog.General()->NameField()->SetValue("Finale");
    Press(KEY_RETURN);
    // The typed name goes to the first page as it is and the second gets a number, although the
    // second is the one shown. The page switch finds pages by name, so its key has to change from
    // "Ending" to "Finale 2" along with the page.
    EXPECT_STREQ(Page(0)->Name(), "Finale");
    EXPECT_STREQ(Page(1)->Name(), "Finale 2");
    EXPECT_STREQ(PlixUtils::PageSwitch(fDoc.get())->GetValue(0), "Finale 2");
}

TEST_F(LayerSettings, ASwitchChildTakesNoNameOfASiblingSoTheKeysStayApart) {
    auto* mouth = NewLayer<SwitchLayer>(*fDoc, "Mouth", PlixUtils::GetPanel(Page(1), 0));
    NewBoxLayer(*fDoc, "Open", 0.5f, 0.5f, mouth);
    NewBoxLayer(*fDoc, "Closed", 0.5f, 0.5f, mouth);
    // A switch stores the names of its children as its values. Two children of one name could not
    // be told apart by these keys, which is why a rename must both avoid the sibling's name and
    // carry the keys along.
    mouth->SetValue(0, "Open");
    mouth->SetValue(10, "Closed");

    LayerDlog& dialog = Open("Closed");
    dialog.General()->NameField()->SetValue("Open");
    Press(KEY_RETURN);
    EXPECT_STREQ(mouth->GetValue(0), "Open");
    ASSERT_STREQ(mouth->GetValue(10), "Open 2");
    // Had both been named Open, naming one back would have taken every key with it.
    Open("Open 2").General()->NameField()->SetValue("Closed");
    Press(KEY_RETURN);
    EXPECT_STREQ(mouth->GetValue(0), "Open");
    EXPECT_STREQ(mouth->GetValue(10), "Closed");

    // The quotes are dropped from a name: a sibling's name in quotes is that sibling's name, and the child's own stays
    // its own.
    for (const auto& [typed, kept] : {std::pair{"\"Open\"", "Open 2"}, {"\"Open 2\"", "Open 2"}}) {
        SCOPED_TRACE(typed);
        // The key at frame 10 always names the child under test, whatever it is called by now. In
        // the first round it goes from "Closed" to "Open 2", because "Open" is taken; in the
        // second it must remain "Open 2", since its own name is no clash.
        Open(mouth->GetValue(10)).General()->NameField()->SetValue(typed);
        Press(KEY_RETURN);
        EXPECT_STREQ(mouth->GetValue(0), "Open");
        EXPECT_STREQ(mouth->GetValue(10), kept);
    }

    // Undone, the keys name the child by its old name again, and not one that no child has.
    Open("Open 2").General()->NameField()->SetValue("Shut");
    Press(KEY_RETURN);
    ASSERT_STREQ(mouth->GetValue(10), "Shut");
    fDoc->Undo();
    // Undo and redo make the layers anew, so the old pointer is no longer valid and the switch has
    // to be looked up again each time.
    mouth = static_cast<SwitchLayer*>(Named("Mouth"));
    ASSERT_TRUE(mouth && Named("Open 2"));
    EXPECT_STREQ(mouth->GetValue(10), "Open 2");
    fDoc->Redo();
    mouth = static_cast<SwitchLayer*>(Named("Mouth"));
    ASSERT_TRUE(mouth && Named("Shut"));
    EXPECT_STREQ(mouth->GetValue(10), "Shut");
}

TEST_F(LayerSettings, ARenamingElsewhereIsShownAndIsNoEditOfTheUsers) {
    LayerDlog& dialog = Open("Inside A", {"Inside B"});
    // Renamed behind the dialog's back. The field takes over the new name without counting as
    // edited; if it did count, Return would give the name to the second selected layer as well.
    Named("Inside A")->SetName("Hero");
    EXPECT_STREQ(dialog.General()->NameField()->Value(), "Hero");
    Press(KEY_RETURN);
    EXPECT_STREQ(Named("Hero")->Name(), "Hero");
    EXPECT_NE(Named("Inside B"), nullptr) << "the other layer keeps its name";
}

TEST_F(LayerSettings, ChosenFilesReachTheLayersOnApplyAndANameAfterTheOldFileFollows) {
    const std::string movie = fFiles.NumberedMovie("clip.mov", 6, 12);
    const std::string sound = fFiles.Sound("low.wav", "sin(2*PI*220*t)", 0.25f);
    // The layer is named after its file here. Only because of this does the name field change to
    // "clip.mov" when another file is chosen.
    Named("Picture")->SetName("picture.png");
    LayerDlog& dialog = Open("picture.png");
    auto& image = TabOf<ImageTab>(dialog, kImage);
    QK_Message chosen(LayerDlog::kSetSourceImage);
    chosen.Set("path", movie.c_str());
    dialog.HandleMessage(&chosen);
    EXPECT_STREQ(dialog.General()->NameField()->Value(), "clip.mov");
    EXPECT_TRUE(image.MovieFpsField()->IsEnabled());
    // The chosen file is a movie, so the rate can be edited at once, but the field is blank while
    // the layer still has its old picture.
    EXPECT_TRUE(image.MovieFpsField()->Empty());
    EXPECT_STREQ(static_cast<ImageLayer*>(Named("picture.png"))->SourceImage(), fFiles.Path("picture.png").c_str())
        << "nothing changes before Apply";
    Press(KEY_RETURN);
    // Looked up under the new name, so this also checks that the suggested name was applied
    // together with the file.
    auto* clip = static_cast<ImageLayer*>(Named("clip.mov"));
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->SourceImage(), movie.c_str());
    EXPECT_TRUE(clip->IsMovieLayer());

    LayerDlog& sounds = Open("Sound");
    QK_Message audio(LayerDlog::kSetSourceAudio);
    audio.Set("path", sound.c_str());
    sounds.HandleMessage(&audio);
    Press(KEY_RETURN);
    EXPECT_STREQ(static_cast<AudioLayer*>(Named("Sound"))->AudioFile(), sound.c_str());
}

TEST_F(LayerSettings, CancelTakesBackTheToonPreview) {
    auto& picture = static_cast<ImageLayer&>(*Named("Picture"));
    const std::string before = DocumentText(*fDoc);
    LayerDlog& dialog = Open("Picture");
    auto& image = TabOf<ImageTab>(dialog, kImage);
    image.ToonBox()->SetValue(true);
    // The fields and the values read back below are numbered differently: the upper edge,
    // values[1], has no field of its own and is worked out from the edge in field 0, here 24 from
    // 20. Field 5 therefore arrives as values[6], where 20 is cut to 12.
    image.ToonField(0)->SetValue(20);
    image.ToonField(5)->SetValue(20);
    dialog.HandleMessage(std::make_unique<QK_Message>(LayerDlog::kToonOn).get());
    int values[7];
    EXPECT_TRUE(
        picture.HasToonEffect(&values[0], &values[1], &values[2], &values[3], &values[4], &values[5], &values[6]));
    EXPECT_EQ(values[1], 24) << "the upper edge";
    EXPECT_EQ(values[6], 12) << "the quantization, clamped";
    Press(KEY_ESCAPE);
    // The preview was written to the layer itself, so Escape has to put back the old values as
    // well as switch the effect off; the comparison of the texts covers those values.
    EXPECT_FALSE(
        picture.HasToonEffect(&values[0], &values[1], &values[2], &values[3], &values[4], &values[5], &values[6]));
    EXPECT_EQ(DocumentText(*fDoc), before);
}

// Undo makes layers anew, and a new layer may be given the memory of the one shown. Until the dialog follows the
// selection, its tabs leave the newcomer alone.
TEST_F(LayerSettings, TheTabsLeaveANewLayerInTheShownOnesPlaceAlone) {
    LayerDlog& dialog = Open("Picture");
    auto& image = TabOf<ImageTab>(dialog, kImage);
    // The newcomer has the address of the layer that the dialog was opened on, so comparing
    // pointers would take the two for the same layer.
    LayerInPlace<ImageLayer, ImageLayer> newcomer(static_cast<ImageLayer*>(Named("Picture")));
    // Declared after the newcomer and so run before it is destroyed: the document's selection must
    // not be left pointing at a layer that is gone.
    const ScopeGuard unselect([this] { fDoc->SetSelLayer(Page(1)); });
    image.ToonBox()->SetValue(true);
    dialog.HandleMessage(std::make_unique<QK_Message>(LayerDlog::kToonOn).get());
    int values[7];
    EXPECT_FALSE(
        newcomer->HasToonEffect(&values[0], &values[1], &values[2], &values[3], &values[4], &values[5], &values[6]));
    // The address matches, yet the dialog must not claim to show this layer.
    EXPECT_FALSE(dialog.Shows(newcomer.get()));
}

TEST_F(LayerSettings, AToonEditReachesOnlyPicturesAndStaysAfterOK) {
    LayerDlog& dialog = Open("Picture", {"Picture 2", "Floater"});
    auto& image = TabOf<ImageTab>(dialog, kImage);
    // Only the box is edited, but the toon values go together: "Picture 2" had an edge of 12 and
    // an upper edge of 30, and takes the zeros of "Picture". "Floater" is a drawing without such
    // an effect and is passed over.
    image.ToonBox()->SetValue(true);
    Press(KEY_RETURN);
    int values[7];
    for (const char* name : {"Picture", "Picture 2"}) {
        EXPECT_TRUE(
            static_cast<ImageLayer*>(Named(name))
                ->HasToonEffect(&values[0], &values[1], &values[2], &values[3], &values[4], &values[5], &values[6]))
            << name;
        EXPECT_EQ(values[0], 0) << name;
        EXPECT_EQ(values[1], 0) << name << ": no upper edge for an edge of 0";
    }
}

TEST_F(LayerSettings, PanelSettingsReachThePanelsOfSelectedLayersAndOneUndoTakesThemBack) {
    LayerDlog& dialog = Open("Panel B", {"Inside A", "Floater"});
    // The setting belongs to panels, so for each selected layer the dialog looks for the panel
    // around it: "Inside A" stands for Panel A, and "Panel B" for itself.
    dialog.General()->IgnoreAutoCameraBox()->SetValue(true);
    Press(KEY_RETURN);
    EXPECT_TRUE(PlixUtils::IsImmuneToAutoCamera(Named("Panel A")));
    EXPECT_TRUE(PlixUtils::IsImmuneToAutoCamera(Named("Panel B")));
    EXPECT_FALSE(PlixUtils::IsImmuneToAutoCamera(Named("Floater"))) << "a floater is in no panel";
    fDoc->Undo();
    for (const char* name : {"Panel A", "Panel B"})
        EXPECT_FALSE(PlixUtils::IsImmuneToAutoCamera(Named(name))) << name;
    EXPECT_FLOAT_EQ(Named("Inside A")->fOutlineWidth.GetValue(0) * 480, 45.f);
}

TEST_F(LayerSettings, APanelStrokeWidthFollowsEachPanelsScaleAndSkipsAScaleOfNothing) {
    // The x and y scales 1 and -1 cancel out, which leaves no scale to divide a width by. That
    // panel has to keep its stroke as it was.
    Named("Panel A")->fScale.SetValue(0, QK_Vector3(1, -1, 1));
    Named("Panel B")->fScale.SetValue(0, QK_Vector3(2, 2, 1));
    const float widthA = First(PlixUtils::PanelMesh(Named("Panel A"))->Shapes())->fMyStyle.fLineWidth;
    LayerDlog& dialog = Open("Panel B", {"Panel A"});
    QK_TextControl* field = dialog.General()->PanelStrokeWidthField();
    field->SetValue(field->IntValue() + 4);
    const int shown = field->IntValue();
    Press(KEY_RETURN);
    // The field shows the width as it appears on the page, so the stored one is divided by the
    // panel's scale: a field of 8 at scale 2 is stored as 8 / 480 / 2, about 0.0083.
    EXPECT_FLOAT_EQ(First(PlixUtils::PanelMesh(Named("Panel B"))->Shapes())->fMyStyle.fLineWidth * 480 * 2,
                    float(shown));
    EXPECT_EQ(First(PlixUtils::PanelMesh(Named("Panel A"))->Shapes())->fMyStyle.fLineWidth, widthA);
}

TEST_F(LayerSettings, OnATallPageAOnePixelEditOfTheDefaultStrokeWidthIsKept) {
    // On a page 1500 high one pixel is a stored difference of 1 / 1500, about 0.0007, against
    // 0.0021 at a height of 480. A coarse test for "unchanged" would drop such an edit here.
    fDoc->SetShape(2000, 1500);
    LayerDlog& dialog = Open("Ending");
    QK_TextControl* field = dialog.General()->StyleStrokeWidthField();
    const int shown = field->IntValue();
    field->SetValue(shown + 1);
    Press(KEY_RETURN);
    EXPECT_NEAR(PlixUtils::PageStyle(Page(1))->fPanelStrokeWidth * 1500, shown + 1, 0.01f);
}

TEST_F(LayerSettings, UncheckingAutomaticKeepsTheShownDurationAndCheckingItFreesIt) {
    LayerDlog& dialog = Open("Ending", {"Opening"});
    const int shown = dialog.General()->PageDurationField()->IntValue();
    dialog.General()->PageAutomaticBox()->SetValue(false);
    // Applying leaves the dialog open, so the same reference may be used again below.
    Press('a', MODIFIER_OPTION);  // Apply
    EXPECT_EQ(Page(1)->Metadata()->GetInt(kPageDurationKey), shown);
    EXPECT_EQ(Page(0)->Metadata()->GetInt(kPageDurationKey), shown) << "the edit reaches every selected page";
    dialog.General()->PageAutomaticBox()->SetValue(true);
    Press(KEY_RETURN);
    // A stored duration of 0 stands for an automatic one. The first page had been given 48 frames
    // by the fixture, and ends up automatic rather than back at 48.
    EXPECT_EQ(Page(0)->Metadata()->GetInt(kPageDurationKey), 0);
}

// The page being edited moves with the document's camera; its own channels hold its moves as they were when it was
// last left or saved, and the field showed that old length for a camera key put beyond its end.
TEST_F(LayerSettings, AnAutomaticDurationIsThatOfTheCameraMovesBeingEdited) {
    // The key is put on the document's camera and not saved to the page, whose own channels still
    // end at frame 20. The field has to show 150, taken from the camera that is being edited.
    fDoc->fCameraZoom.SetValue(150, 1.5f);
    PlixUtils::UpdateDocumentDuration(fDoc.get());
    ASSERT_EQ(fDoc->EndFrame(), 150);
    LayerDlog& dialog = Open("Ending", {"Opening"});
    EXPECT_EQ(dialog.General()->PageDurationField()->IntValue(), 150);
    dialog.General()->PageAutomaticBox()->SetValue(false);
    Press(KEY_RETURN);
    EXPECT_EQ(Page(1)->Metadata()->GetInt(kPageDurationKey), 150) << "unchecking Automatic keeps the length shown";
    EXPECT_EQ(fDoc->EndFrame(), 150);
}

TEST_F(LayerSettings, OutOfRangeFieldsAreClampedAndOKWaits) {
    LayerDlog& dialog = Open("Floater");
    dialog.General()->OpacityField()->SetValue(180);
    dialog.General()->OutlineWidthField()->SetValue(0);
    // Return finds values out of range, corrects the fields and keeps the dialog open so that the
    // user can see what was changed. The fixture's destructor closes it.
    Press(KEY_RETURN);
    ASSERT_TRUE(fDialog) << "the dialog stays open";
    EXPECT_EQ(dialog.General()->OpacityField()->IntValue(), 100);
    EXPECT_EQ(dialog.General()->OutlineWidthField()->IntValue(), 1);
    EXPECT_FLOAT_EQ(Named("Floater")->fAlpha.GetValue(0), 1.f);
}

TEST_F(LayerSettings, HTMLActionGoesToAllSelectedLayersAndUncheckingClearsIt) {
    LayerDlog& dialog = Open("Picture", {"Picture 2"});
    auto& html = TabOf<HTMLExportTab>(dialog, kHTML);
    html.ClickActionBox()->SetValue(true);
    html.ClickActionField()->SetValue("scene:next");
    dialog.HandleMessage(std::make_unique<QK_Message>(LayerDlog::kApply).get());
    for (const char* name : {"Picture", "Picture 2"}) {
        EXPECT_STREQ(Named(name)->Metadata()->GetString("html_export_click_action"), "scene:next") << name;
        EXPECT_TRUE(Named(name)->Metadata()->GetBool("html_export_action_in_new_window"))
            << name << ": the export opens a new window, as the dialog showed";
    }
    // The box was ticked and applied before, so this is a second edit in the same dialog.
    // Unticking clears the action but leaves its key in the metadata.
    html.ClickActionBox()->SetValue(false);
    Press(KEY_RETURN);
    EXPECT_TRUE(Named("Picture")->Metadata()->HasKey("html_export_click_action"));
    EXPECT_STREQ(Named("Picture")->Metadata()->GetString("html_export_click_action"), "");
}

TEST_F(LayerSettings, FollowsTheSelectionKeepsTheTabAndFollowsLocking) {
    LayerDlog& dialog = Open("Picture");
    dialog.Tabs()->ActivateTabName(AppString(kHTML), 0);
    fDoc->SetSelLayer(Named("Panel A"));
    // The dialog follows the selection when it receives this notification, which the test posts
    // itself after changing the selection.
    QK_Message changed(NOTIFY_SELECTED_LAYER_CHANGED);
    changed.SetPtr("VexoDoc", fDoc.get());
    QK_NotificationCenter::SharedCenter()->PostNotification(changed);
    EXPECT_EQ(dialog.ShownLayer(), Named("Panel A"));
    // The open tab is matched by its label, since a panel has no Image tab and the two layers'
    // sets of tabs differ.
    EXPECT_STREQ(dialog.Tabs()->TabLabel(dialog.Tabs()->ActiveTab()), AppString(kHTML));
    EXPECT_EQ(dialog.TabLabelled(kImage), nullptr);

    Named("Panel A")->SetLocked(true);
    EXPECT_FALSE(dialog.ApplyButton()->IsEnabled());
    Named("Panel A")->SetLocked(false);
    EXPECT_TRUE(dialog.ApplyButton()->IsEnabled());

    // A null document tells the dialog that its story is gone. It stays open but lets go of the
    // layer and of its tabs, so both are null from here on.
    QK_Message closed(NOTIFY_DOCUMENT_ATTACHED);
    closed.SetPtr("VexoDoc", nullptr);
    QK_NotificationCenter::SharedCenter()->PostNotification(closed);
    EXPECT_EQ(dialog.ShownLayer(), nullptr);
    EXPECT_EQ(dialog.Tabs(), nullptr);
}

/// Every tab of each kind of layer, for a look: nothing may be cut off, and each fits a small screen.
TEST_F(LayerSettings, EveryTabFitsASmallScreen) {
    for (const char* name : {"Ending", "Panel B", "Inside A", "Floater", "Movie", "Sound"}) {
        LayerDlog& dialog = Open(name, {"Opening"});
        for (int tab = 0; tab < dialog.Tabs()->CountTabs(); ++tab) {
            dialog.Tabs()->ActivateTab(tab);
            // The window is laid out again for the tab just opened, and settled, before it is
            // measured; otherwise the bounds could be those of the tab before.
            dialog.RelayoutWindow();
            Settle();
            const QK_Rect frame = dialog.DialogWnd()->Bounds();
            EXPECT_LE(frame.Width(), 1366) << name << " " << tab;
            EXPECT_LE(frame.Height(), 768 - 40) << name << " " << tab;
            SaveScreenshot(dialog.DialogWnd(), std::string("layer settings ") + name + " " + std::to_string(tab));
        }
        Press(KEY_ESCAPE);
    }
}

TEST_F(LayerSettings, APanelsBrushPadOpensTheBrushDialogOnItsFirstShape) {
    M_Style& style = First(PlixUtils::PanelMesh(Named("Panel B"))->Shapes())->fMyStyle;
    style.fBrushName = "Chalk";
    LayerDlog& dialog = Open("Panel B");
    bool ran = false;
    // Registered before the message is sent, because the brush dialog runs inside HandleMessage
    // and that call returns only once the dialog has ended.
    WhenModal([&](QK_Wnd& window) {
        BrushDlog* brushes = nullptr;
        for (int index = 0; index < window.CountLayers() && !brushes; ++index)
            brushes = dynamic_cast<BrushDlog*>(window.Layer(index));
        // A failed ASSERT leaves just this lambda, not the test. The flag set after it lets the
        // test notice that the lambda did not run through.
        ASSERT_NE(brushes, nullptr);
        ran = true;
        brushes->ChooseBrush(nullptr);
        PressKey(&window, KEY_RETURN);
    });
    dialog.HandleMessage(std::make_unique<QK_Message>(LayerDlog::kBrushPad).get());
    EXPECT_TRUE(ran);
    EXPECT_EQ(QK_String(style.fBrushName), "") << "the dialog edits the panel's shape at once";
}

}  // namespace

namespace {

TEST_F(LayerSettings, ThePagesBrushShownOnAPanelGoesBackOnCancelAndIntoTheUndoStepOnOK) {
    // Looks the shape up afresh at each call, as undo replaces the layers and a kept reference
    // would then point at one that is gone.
    const auto brushOfPanel = [this] {
        return QK_String(First(PlixUtils::PanelMesh(Named("Panel B"))->Shapes())->fMyStyle.fBrushName);
    };
    First(PlixUtils::PanelMesh(Named("Panel B"))->Shapes())->fMyStyle.fBrushName = "Chalk";
    const std::string before = DocumentText(*fDoc);
    LayerDlog& cancelled = Open("Panel B");
    cancelled.HandleMessage(std::make_unique<QK_Message>(LayerDlog::kApplyDefaultStyle).get());
    EXPECT_EQ(brushOfPanel(), "") << "the page has no brush, and shows so at once";
    Press(KEY_ESCAPE);
    EXPECT_EQ(brushOfPanel(), "Chalk");
    EXPECT_EQ(DocumentText(*fDoc), before);

    LayerDlog& confirmed = Open("Panel B");
    confirmed.HandleMessage(std::make_unique<QK_Message>(LayerDlog::kApplyDefaultStyle).get());
    Press(KEY_RETURN);
    EXPECT_EQ(brushOfPanel(), "");
    fDoc->Undo();
    EXPECT_EQ(brushOfPanel(), "Chalk");
}

/// Both brush pads open the brush dialog. The panel's shape shows the chosen brush at once, which Cancel takes back;
/// the page's default style takes its brush only on OK, and every selected page with it.
TEST_F(LayerSettings, TheBrushPadsChooseABrushThatCancelTakesBackAndOKStores) {
    auto brush = std::make_unique<M_Brush>();
    brush->fName = "Chalk.png";
    VexoGlobals::BrushList.push_back(std::move(brush));
    // The brush list is global and would carry the brush into later tests. The guard empties the
    // whole list, and the lambda below takes its first entry, so the test counts on the list being
    // empty when it starts.
    const ScopeGuard forget([] { VexoGlobals::BrushList.clear(); });
    const auto choose = [](int pad, LayerDlog& dialog, int endKey = KEY_RETURN) {
        // Sets up the answer first and then sends the pad's message, which opens the brush dialog.
        // The end key confirms or cancels that inner dialog only; the settings dialog around it
        // stays open.
        WhenModal([endKey](QK_Wnd& window) {
            auto* brushes = dynamic_cast<BrushDlog*>(window.Layer(0));
            ASSERT_NE(brushes, nullptr);
            brushes->ChooseBrush(VexoGlobals::BrushList.front().get());
            PressKey(&window, endKey);
        });
        dialog.HandleMessage(std::make_unique<QK_Message>(pad).get());
    };
    const auto brushOfPanel = [this] {
        return QK_String(First(PlixUtils::PanelMesh(Named("Panel B"))->Shapes())->fMyStyle.fBrushName);
    };
    const auto brushOfPage = [this](const char* name) {
        return QK_String(PlixUtils::PageStyle(Named(name))->fPanelStyle->fBrushName);
    };

    const std::string before = DocumentText(*fDoc);
    LayerDlog& panel = Open("Panel B");
    // Kept to be compared after the inner dialog is cancelled: taking back the brush must not go
    // through an undo that would replace the layer under the settings dialog.
    VexoLayer* shown = panel.ShownLayer();
    choose(LayerDlog::kBrushPad, panel, KEY_ESCAPE);
    EXPECT_EQ(brushOfPanel(), "");
    EXPECT_EQ(panel.ShownLayer(), shown) << "cancelling the brush dialog makes no layer anew under this one";
    EXPECT_TRUE(fDoc->IsLayerValid(shown));
    choose(LayerDlog::kBrushPad, panel);
    EXPECT_EQ(brushOfPanel(), "Chalk.png");
    Press(KEY_ESCAPE);
    EXPECT_EQ(brushOfPanel(), "");
    EXPECT_EQ(DocumentText(*fDoc), before);

    choose(LayerDlog::kBrushPad, Open("Panel B"));
    Press(KEY_RETURN);
    EXPECT_EQ(brushOfPanel(), "Chalk.png");
    fDoc->Undo();
    EXPECT_EQ(brushOfPanel(), "") << "the brush is part of the dialog's undo step";

    LayerDlog& pages = Open("Ending", {"Opening"});
    choose(LayerDlog::kSceneStylePad, pages);
    EXPECT_EQ(brushOfPage("Ending"), "") << "only the dialog's working copy has it";
    Press(KEY_RETURN);
    EXPECT_EQ(brushOfPage("Ending"), "Chalk.png");
    EXPECT_EQ(brushOfPage("Opening"), "Chalk.png");
}

// The lock keeps a layer as it is whichever layer the dialog shows.
TEST_F(LayerSettings, ALockedLayerOfTheSelectionKeepsItsSettings) {
    Named("Inside B")->SetLocked(true);
    LayerDlog& dialog = Open("Inside A", {"Inside B"});
    dialog.General()->OpacityField()->SetValue(25);
    Press(KEY_RETURN);
    EXPECT_FLOAT_EQ(Named("Inside A")->fAlpha.GetValue(0), 0.25f);
    EXPECT_FLOAT_EQ(Named("Inside B")->fAlpha.GetValue(0), 1.f);
    fDoc->Undo();
    EXPECT_FLOAT_EQ(Named("Inside A")->fAlpha.GetValue(0), 1.f);

    // Nor does "copy all" reach into a locked panel.
    Named("Inside B")->SetLocked(false);
    // Now the layer itself is unlocked and the panel around it is locked. The lock must reach down
    // to it, so it keeps its blending mode and its opacity while the floater is changed.
    Named("Panel B")->SetLocked(true);
    Open("Floater", {"Inside B"}).General()->CopyAllBox()->SetValue(true);
    fDialog->General()->OpacityField()->SetValue(40);
    Press(KEY_RETURN);
    EXPECT_FLOAT_EQ(Named("Floater")->fAlpha.GetValue(0), 0.4f);
    EXPECT_EQ(Named("Inside B")->BlendingMode(), BM_MULTIPLY);
    EXPECT_FLOAT_EQ(Named("Inside B")->fAlpha.GetValue(0), 1.f);
}

// A shift-click in the timeline adds rows to the selection and keeps the layer that the dialog shows.
TEST_F(LayerSettings, OneUndoTakesBackALayerSelectedAfterTheDialogOpened) {
    LayerDlog& dialog = Open("Inside A");
    ASSERT_FALSE(dialog.IsMultiSelection());
    // Selected after the dialog opened with a single layer. OK applies the edit to the selection
    // as it is at that moment, so the undo step has to include this layer too, and not just those
    // selected at the start.
    Named("Inside B")->SetSecondarySelection(true);
    dialog.General()->OpacityField()->SetValue(25);
    Press(KEY_RETURN);
    ASSERT_FLOAT_EQ(Named("Inside B")->fAlpha.GetValue(0), 0.25f);
    fDoc->Undo();
    EXPECT_FLOAT_EQ(Named("Inside A")->fAlpha.GetValue(0), 1.f);
    EXPECT_FLOAT_EQ(Named("Inside B")->fAlpha.GetValue(0), 1.f);
}

}  // namespace
