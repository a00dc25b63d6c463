#include "app/dialogs/text_dlog.h"

#include <gtest/gtest.h>

#include "app/dialogs/balloon_styles.h"
#include "app/dialogs/text_options_view.h"
#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/text/qk_word_balloon.h"
#include "engine/layer/text/text_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_color_picker.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_slider.h"
#include "gui/widgets/qk_text_control.h"
#include "platform/clipboard.h"
#include "tests/app/dialogs/support/dialog_runner.h"
#include "tests/app/support/app_test.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/long_text.h"
#include "tests/gui/support/real_input.h"
#include "tests/gui/support/screenshot.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/found.h"
#include "tests/support/temp_dir.h"

namespace {

TextDlog& DialogIn(QK_Wnd& window) {
    return dynamic_cast<TextDlog&>(*window.Layer(0));
}

int CountTextLayers(VexoLayer* group) {
    int count = 0;
    for (const auto& child : group->Children())
        count += child->LayerType() == LT_TEXT ? 1 : child->IsGroupType() ? CountTextLayers(child.get()) : 0;
    return count;
}

int CountTextLayers() {
    return CountTextLayers(PlixUtils::CurrentPage(AppHost::Current().Doc()));
}

/// Types into the dialog's text field; false when its preview does not come to show the text.
bool TypeShown(QK_Wnd& window, const char* text) {
    TextOptionsView& view = *DialogIn(window).OptionsView();
    AwaitWindow(&window);
    RealType(text);
    return WaitFor([&] { return view.PreviewLayer() && view.PreviewLayer()->TextParams().fText == text; });
}

class InsertText : public AppTest {
protected:
    /// Runs Insert Text, types "Hi" and leaves the dialog with OK or with Escape.
    static void InsertHi(bool accept) {
        WhenModal([accept](QK_Wnd& window) {
            ASSERT_TRUE(TypeShown(window, "Hi"));
            RealKey(accept ? "Tab" : "Escape");
            if (accept)
                RealKey("Return");
        });
        Send(Msg::InsertText);
    }
};

TEST(BalloonStyles, NamesComeFromStylesFiles) {
    EXPECT_EQ(ParseBalloonStyleNames("# names\r\nRound=Round Balloon\n\n=Nameless\nNoName=\nNo equals\nA=B=C"),
              (std::vector<std::pair<QK_String, QK_String>>{{"Round", "Round Balloon"}, {"A", "B=C"}}));

    TempDir program;
    TempDir user;
    program.Write("Styles.txt", "Round=Round Balloon\nGone=Gone\n");
    program.Write("Round.zphr", "");
    program.Write("Square.zphr", "");
    program.Write("notes.txt", "");
    user.Write("Round.zphr", "");
    const std::vector<BalloonStyleEntry> styles = ListBalloonStyles({program.Path(), "", user.Path()});
    ASSERT_EQ(styles.size(), 3u);
    EXPECT_STREQ(styles[0].fDisplayName, "Round Balloon");
    EXPECT_STREQ(styles[1].fDisplayName, "Square");
    // The pair went to the program's file, so the user's is named by its file.
    EXPECT_STREQ(styles[2].fDisplayName, "Round");
    EXPECT_TRUE(styles[2].fPath.IsInside(user.Path().c_str()));
}

TEST_F(InsertText, ShowsTheTextAndItsBalloonWhileTyping) {
    Start();
    const InsertTextParams before = VexoGlobals::InsertText;
    VexoGlobals::InsertText.fBalloonStyle = "speech";
    const InsertTextParams opened = VexoGlobals::InsertText;
    for (const bool accept : {false, true}) {
        WhenModal([&](QK_Wnd& window) {
            TextDlog& dialog = DialogIn(window);
            TextOptionsView& view = *dialog.OptionsView();
            EXPECT_LE(window.Bounds().Width(), 1366);
            EXPECT_LE(window.Bounds().Height(), 768);
            ASSERT_EQ(view.BalloonStyles().size(), 4u);
            EXPECT_STREQ(First(view.BalloonStyles()).fDisplayName, "Caption");

            AwaitWindow(&window);
            RealType("Hello!");
            ASSERT_TRUE(
                WaitFor([&] { return view.PreviewLayer() && view.PreviewLayer()->TextParams().fText == "Hello!"; }));
            EXPECT_EQ(CountTextLayers(), 1);
            // The balloon's shape, then the text's.
            view.PreviewLayer()->UpdateMesh();
            EXPECT_EQ(view.PreviewLayer()->Mesh()->GetNumShapes(), 2);

            ASSERT_GT(view.CountPoseSliders(), 1);
            view.PoseSlider(1)->SetValue(100);
            QK_Message moved(20401);
            view.HandleMessage(&moved);
            EXPECT_GT(QK_WordBalloon::ValueFromBalloonPoseString("Standard Out Medium",
                                                                 VexoGlobals::InsertText.fBalloonPoses),
                      0);
            if (!accept) {
                window.SetLocation(1380, 60);
                AwaitWindow(&window);
                SaveScreenshot(&Window(), "insert_text_on_page");
                SaveScreenshot(&window, "insert_text_dialog");
            }
            RealKey(accept ? "Tab" : "Escape");
            if (accept)
                RealKey("Return");
        });
        Send(Msg::InsertText);
        if (!accept) {
            EXPECT_EQ(CountTextLayers(), 0) << "Cancel takes the preview away";
            EXPECT_FALSE(Doc()->IsDirty()) << "and leaves the story with no changes to save";
            EXPECT_STREQ(VexoGlobals::InsertText.fText, opened.fText);
            EXPECT_STREQ(VexoGlobals::InsertText.fBalloonPoses, opened.fBalloonPoses);
        }
    }
    EXPECT_EQ(CountTextLayers(), 1) << "OK inserts the text once";
    EXPECT_TRUE(Doc()->IsDirty());
    EXPECT_STREQ(VexoGlobals::InsertText.fText, "Hello!");
    EXPECT_STREQ(VexoGlobals::InsertText.fBalloonStyle, "speech");
    VexoGlobals::InsertText = before;
}

// The preview is taken back with the dialog: it must leave neither a step to undo nor lose one to redo.
TEST_F(InsertText, ThePreviewLeavesTheUndoStepsAsTheyWere) {
    Start();
    const InsertTextParams before = VexoGlobals::InsertText;
    Send(Msg::NewPanel);
    Send(Msg::Undo);
    ASSERT_FALSE(Doc()->IsUndoable());
    ASSERT_TRUE(Doc()->IsRedoable());
    for (const bool accept : {false, true}) {
        InsertHi(accept);
        if (!accept) {
            EXPECT_FALSE(Doc()->IsUndoable()) << "Cancel";
            EXPECT_TRUE(Doc()->IsRedoable()) << "Cancel";
        }
    }
    ASSERT_EQ(CountTextLayers(), 1);
    Send(Msg::Undo);
    EXPECT_EQ(CountTextLayers(), 0);
    EXPECT_FALSE(Doc()->IsUndoable()) << "one step inserted the text";
    VexoGlobals::InsertText = before;
}

// The preview is fitted into its panel as the text that OK inserts is, however long the text grows while typing.
TEST_F(InsertText, ThePreviewShowsTheTextAtTheSizeAndPlaceItIsInsertedAt) {
    Start();
    const InsertTextParams before = VexoGlobals::InsertText;
    VexoGlobals::InsertText.fText = "Hi";
    VexoGlobals::InsertText.fBalloonStyle = "speech";
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(Doc()), 0);
    QK_Vector3 shownScale, shownAt;
    WhenModal([&](QK_Wnd& window) {
        ASSERT_TRUE(TypeShown(window, "Hello there, how are you today?"));
        TextLayer* preview = DialogIn(window).OptionsView()->PreviewLayer();
        shownScale = preview->fScale.GetValue(0);
        shownAt = preview->fTranslation.GetValue(0);
        RealKey("Tab");
        RealKey("Return");
    });
    Doc()->SetSelLayer(panel);
    Send(Msg::InsertText);
    const VexoLayer* inserted = LayerNamed(*Doc(), "Hello there, how are you today?");
    ASSERT_TRUE(inserted);
    EXPECT_LT(inserted->fScale.GetValue(0).x, 0.5f) << "the long text was fitted into its panel";
    EXPECT_EQ(shownScale, inserted->fScale.GetValue(0));
    EXPECT_EQ(shownAt, inserted->fTranslation.GetValue(0));
    VexoGlobals::InsertText = before;
}

// A long line of words is shown in the edit view through its picture, which stays a few megabytes however long the
// line: a picture raised to the usual short side would take gigabytes, fail, and leave the view tessellating every
// glyph on each redraw.
TEST_F(InsertText, ALongLineOfWordsIsShownThroughAPictureOfBoundedSize) {
    Start();
    const InsertTextParams before = VexoGlobals::InsertText;
    std::string words;
    while (words.size() < 3 * 1024)
        words += "lorem ipsum dolor sit amet ";
    VexoGlobals::InsertText.fText = words.c_str();
    VexoGlobals::InsertText.fBalloonStyle = "";
    WhenModal([](QK_Wnd& window) {
        AwaitWindow(&window);
        RealKey("Tab");
        RealKey("Return");
    });
    Send(Msg::InsertText);
    VexoGlobals::InsertText = before;
    VexoLayer* inserted = FindLayer(Doc()->Layers(), [](VexoLayer& layer) { return layer.LayerType() == LT_TEXT; });
    ASSERT_TRUE(inserted);
    ASSERT_STREQ(static_cast<TextLayer*>(inserted)->TextParams().fText, words.c_str());
    DrawTheStory();
    ASSERT_TRUE(inserted->fCachedImage.IsValid());
    EXPECT_LE(int64_t{inserted->fCachedImage.Width()} * inserted->fCachedImage.Height(), int64_t{16384} * 128);
}

// Words pasted into the field became outlines at some 13 KB a character for the preview, and OK inserted a layer that
// made them again, so that a mebibyte of words ended the program with the day's work. Such a text is previewed as a
// line that says so, and OK keeps it in the dialog to be shortened.
TEST_F(InsertText, APastedTextTooLongToSetIsPreviewedAsALineAndNotInserted) {
    Start();
    const InsertTextParams before = VexoGlobals::InsertText;
    VexoGlobals::InsertText.fBalloonStyle = "";
    Doc()->SetClean();
    const std::string pasted = PastedWords(16 * 1024);
    AllocationCount previewed;
    WhenModal([&](QK_Wnd& window) {
        TextOptionsView& view = *DialogIn(window).OptionsView();
        AwaitWindow(&window);
        Clipboard::SetText(pasted);
        previewed = CountAllocations([&] {
            RealKey("ctrl+v");
            ASSERT_TRUE(WaitFor(
                [&] { return view.PreviewLayer() && view.PreviewLayer()->TextParams().fText.View() == pasted; }));
            DrawTheStory();
        });
        TextLayer& preview = *view.PreviewLayer();
        EXPECT_TRUE(preview.IsTooLong());
        EXPECT_GT(preview.Mesh()->GetNumShapes(), 0) << "the line that says so";

        RealKey("Tab");
        RealKey("Return");
        EXPECT_TRUE(WaitFor([&] { return !fAlerts->Take().empty(); }));
        EXPECT_THAT(fAlerts->LastLines(), testing::Contains(testing::HasSubstr("16384 characters")));
        // The headline says it, and the lines below it only the counts.
        EXPECT_THAT(fAlerts->LastLines(), testing::Contains(testing::HasSubstr("too long")).Times(1));
        RealKey("Escape");
    });
    Send(Msg::InsertText);
    // The whole story, its outlines and the text's copies come to a few megabytes; the text's outlines were 200.
    EXPECT_LT(previewed.bytes, int64_t{64} << 20);
    EXPECT_EQ(CountTextLayers(), 0);
    EXPECT_FALSE(Doc()->IsDirty());
    VexoGlobals::InsertText = before;
}

// The text goes into the panel, or else the page, of the selected layer, which need not be its parent: the preview
// must be taken back from there.
TEST_F(InsertText, ThePreviewIsTakenBackWhereverTheSelectedLayerIs) {
    Start();
    const InsertTextParams before = VexoGlobals::InsertText;
    Send(Msg::NewPanel);
    VexoLayer* panel = PlixUtils::CurrentPanel(Doc());
    ASSERT_TRUE(panel);
    NewBoxLayer(*Doc(), "Open", 0.5f, 0.5f, NewLayer<SwitchLayer>(*Doc(), "Mouth", panel));
    NewBoxLayer(*Doc(), "Tree", 0.5f, 0.5f, NewLayer<GroupLayer>(*Doc(), "Trees", PlixUtils::CurrentPage(Doc())));
    for (const char* name : {"Open", "Tree"}) {
        for (const bool accept : {false, true}) {
            Doc()->SetSelLayer(LayerNamed(*Doc(), name), false, true);
            InsertHi(accept);
            EXPECT_EQ(CountTextLayers(), accept ? 1 : 0) << name << (accept ? ": OK inserts it once" : ": Cancel");
        }
        Send(Msg::Undo);
        EXPECT_EQ(CountTextLayers(), 0) << name;
    }
    VexoGlobals::InsertText = before;
}

// The filter only narrows the list: a filter that hides every font must not leave the text without one, which would
// make it draw nothing.
TEST_F(InsertText, AFilterThatMatchesNoFontKeepsTheFontThatWasChosen) {
    Start();
    const InsertTextParams before = VexoGlobals::InsertText;
    QK_String chosen;
    WhenModal([&](QK_Wnd& window) {
        TextOptionsView& view = *DialogIn(window).OptionsView();
        ASSERT_TRUE(TypeShown(window, "Hello!"));
        chosen = view.PreviewLayer()->TextParams().fFontName;
        RealClick(Spot(view.FontFilterField()));
        RealType("no such font");
        ASSERT_TRUE(WaitFor([&] { return QK_String(view.FontFilterField()->Value()) == "no such font"; }));
        RealKey("Return");
    });
    Send(Msg::InsertText);
    ASSERT_EQ(CountTextLayers(), 1);
    auto* text = static_cast<TextLayer*>(
        FindLayer(Doc()->Layers(), [](VexoLayer& layer) { return layer.LayerType() == LT_TEXT; }));
    EXPECT_FALSE(chosen.IsEmpty());
    EXPECT_STREQ(text->TextParams().fFontName, chosen);
    text->UpdateMesh();
    EXPECT_GT(text->Mesh()->GetNumShapes(), 0) << "the text is drawn";
    VexoGlobals::InsertText = before;
}

// A colour copied from a line of another program comes with its line break, which is no digit of it.
TEST_F(InsertText, AColourPastedWithItsLineBreakIsTheColourThatWasCopied) {
    Start();
    const InsertTextParams before = VexoGlobals::InsertText;
    constexpr rgb_color kCopied{0xFF, 0x88, 0x00, 255};
    WhenModal([&](QK_Wnd& window) {
        ASSERT_TRUE(TypeShown(window, "Hi"));
        const std::vector<QK_ColorSwatch*> swatches = ViewsOf<QK_ColorSwatch>(*window.Layer(0));
        const auto fill = std::ranges::find_if(swatches, &QK_ColorSwatch::IsEnabled);
        ASSERT_NE(fill, swatches.end());
        // Space around the digits, as a colour copied from a page often has, is not among them.
        for (const std::string copied : {"FF8800", " FF8800  "}) {
            (*fill)->SetValue({0, 0, 0, 255});
            WhenModal([&](QK_Wnd& pickerWindow) {
                auto& picker = dynamic_cast<QK_ColorPicker&>(*pickerWindow.Layer(0));
                AwaitWindow(&pickerWindow);
                // xclip stays to serve the text, and must not hold our pipe open meanwhile.
                RunBeside({"sh", "-c", "printf '" + copied + "\\n' | xclip -selection clipboard >/dev/null 2>&1"});
                RealKey("ctrl+v");
                EXPECT_TRUE(WaitFor([&] { return QK_String(picker.fHexField->Value()) == copied.c_str(); }))
                    << picker.fHexField->Value();
                EXPECT_EQ(picker.fByteFields[0]->IntValue(), 255);
                EXPECT_EQ(picker.fByteFields[1]->IntValue(), 0x88);
                RealKey("Return");
            });
            RealClick(*fill);
            EXPECT_EQ((*fill)->Value(), kCopied) << '"' << copied << '"';
        }
        AwaitWindow(&window);
        RealKey("Return");
    });
    Send(Msg::InsertText);
    auto* text = static_cast<TextLayer*>(
        FindLayer(Doc()->Layers(), [](VexoLayer& layer) { return layer.LayerType() == LT_TEXT; }));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->TextParams().fFillCol, kCopied);
    VexoGlobals::InsertText = before;
}

TEST_F(InsertText, AWidthLeftAloneKeepsTheDigitsItIsNotShownWith) {
    Start();
    const InsertTextParams before = VexoGlobals::InsertText;
    VexoDoc* doc = AppHost::Current().Doc();
    VexoGlobals::InsertText.fLineWidth = 1.0f / 243;
    {
        TextOptionsView view(doc, nullptr, true, false);
        QK_TextControl* field = view.LineWidthField();
        const QK_String shown = field->Value();
        EXPECT_STREQ(shown, QK_String::StringWithFormat("%.2f", double(doc->Height()) / 243));
        view.UpdateData(true);
        EXPECT_EQ(VexoGlobals::InsertText.fLineWidth, 1.0f / 243);
        field->SetValue("3");
        view.UpdateData(true);
        EXPECT_FLOAT_EQ(VexoGlobals::InsertText.fLineWidth, 3.0f / float(doc->Height()));
        // Typed back, the width is what the field says.
        field->SetValue(shown);
        view.UpdateData(true);
        EXPECT_FLOAT_EQ(VexoGlobals::InsertText.fLineWidth, field->FloatValue() / float(doc->Height()));
    }
    VexoGlobals::InsertText = before;
}

}  // namespace
