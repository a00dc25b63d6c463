

#include "base/message/qk_message.h"
#include "base/text/visual_order.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/draw/word_wrap.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_box.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_progress_bar.h"
#include "gui/widgets/qk_progress_wnd.h"
#include "gui/widgets/qk_radio_button.h"
#include "gui/widgets/qk_static_picture.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/widgets/qk_tool_bar.h"
#include "gui/widgets/qk_tool_tip.h"
#include "gui/widgets/tool_strips.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_wnd.h"

#include "tests/base/support/function_handler.h"
#include "tests/gui/support/screenshot.h"
#include "tests/gui/support/widget_test.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using ControlsTest = WidgetTest;

TEST_F(ControlsTest, AClickCountsOnlyWhenItEndsInsideAnEnabledControl) {
    auto* box = new QK_CheckBox("Box", 1);
    auto* button = new QK_Button("Button", 2);
    button->SetAlternateMessage(3);
    QK_Wnd* window = ShowColumn({box, button});

    const auto resting = PixelsOf(button);
    PressMouse(button);
    EXPECT_NE(PixelsOf(button), resting);
    MoveMouse(box);
    EXPECT_EQ(PixelsOf(button), resting);
    ReleaseMouse(box);
    Drag(box, {window, {250, 150}});
    box->SetValue(true);
    EXPECT_THAT(TakeCodes(), IsEmpty());
    EXPECT_FALSE(box->HasValueChanged());

    Click(box);
    Click(button);
    Click(button, BUTTON_LEFT, MODIFIER_OPTION);
    EXPECT_THAT(TakeCodes(), ElementsAre(1, 2, 3));
    EXPECT_FALSE(box->Value());
    EXPECT_TRUE(box->HasValueChanged());

    button->Enable(false);
    Click(button);
    EXPECT_THAT(TakeCodes(), IsEmpty());
}

TEST_F(ControlsTest, AHeldButtonRepeatsToItsHandlerUntilItIsReleased) {
    std::vector<int> codes;
    FunctionHandler handler([&](QK_Message& message) { codes.push_back(message.fWhat); });
    auto* button = new QK_Button("More", 5);
    button->SetContinuousMessages(0.1f);
    button->SetHandler(&handler);
    ShowColumn({button});

    PressMouse(button);
    fClock.Advance(0.35);
    ReleaseMouse(button);
    EXPECT_THAT(codes, ElementsAre(5, 5, 5, 5));
    EXPECT_THAT(TakeCodes(), IsEmpty());

    PressMouse(button);
    button->Enable(false);
    ReleaseMouse(button);
    EXPECT_EQ(fClock.CountTimers(), 0);
}

TEST_F(ControlsTest, RadioButtonsUncheckEachOtherAndDisturbNobodyElse) {
    FunctionHandler handler([](QK_Message&) {});
    auto* first = new QK_RadioButton("First", 1);
    auto* second = new QK_RadioButton("Second", 2);
    first->SetHandler(&handler);
    ShowColumn({first, new QK_StaticText("Between"), second});
    first->SetValue(true);

    Click(second);
    Click(second);
    EXPECT_FALSE(first->Value());
    EXPECT_TRUE(second->Value());
    EXPECT_THAT(TakeCodes(), ElementsAre(2, 2));
}

TEST_F(ControlsTest, RedrawingLeavesNoTraceOfTheDrawingBefore) {
    auto* label = new QK_StaticText("Fixed");
    auto* text = new QK_DynamicText("Short", 100);
    auto* picture = new QK_StaticPicture(App().ResourceImage("exclamation"), "");
    picture->SetAlternateImage(App().ResourceImage("question"));
    // Half hidden, as in a scrolled list.
    auto* cut = new QK_Button("Cut", 1);
    auto* viewport = new QK_Box("");
    viewport->AddChild(cut);
    QK_Wnd* window = ShowColumn({label, text, picture, viewport});
    cut->SetLocation(-6, -8);
    window->Layer(0)->LayerGraphics()->Clear(QK_ColorOps::WindowBackground);
    window->Layer(0)->InitBackground();
    QK_View* all = label->Parent();
    const auto before = PixelsOf(all);

    text->SetValue("Something longer");
    picture->SetUseAlternateImage(true);
    all->Enable(false);
    EXPECT_NE(PixelsOf(all), before);
    all->Enable(true);
    picture->SetUseAlternateImage(false);
    text->SetValue("Short");
    EXPECT_EQ(PixelsOf(all), before);
}

TEST_F(ControlsTest, WordsWrapWholeAndBreaksAreKept) {
    const QK_Font& font = *QK_App::gRegularFont;
    const QK_String text = "one two three Donaudampfschifffahrt\r\n\nlast\n";
    std::vector<QK_String> lines;
    for (const WordLine& line : WrapWords(text, font, font.StringWidth("one two")))
        lines.push_back(line.TrimmedIn(text));
    EXPECT_THAT(lines, ElementsAre("one two", "three", "Donaudampfschifffahrt", "", "last"));
}

// The text of an alert that names a layer in Hebrew reads on its next line from the left, as its paragraph does; the
// override of U+202D to U+202C draws the glyphs from left to right as they stand.
TEST_F(ControlsTest, AWrappedLabelSetsEachLineInTheDirectionOfItsParagraph) {
    const QK_Font& font = *QK_App::gRegularFont;
    const auto label = [](const char* text) { return new QK_DynamicText(text, 0, kTextWrap, FOLLOW_LEFT_TOP, true); };
    QK_DynamicText* wrapped = label("Delete \u05E2\u05E5 \u05D9\u05E8\u05D5\u05E7 now?");
    QK_DynamicText* asDrawn = label("\u202DDelete \u05E5\u05E2\u202C\n\u202D\u05E7\u05D5\u05E8\u05D9 now?\u202C");
    ShowColumn({wrapped, asDrawn});
    for (QK_DynamicText* shown : {wrapped, asDrawn}) {
        shown->SetShape(font.StringWidth("Delete \u05E2\u05E5"), QK_DynamicText::WrappedHeight(font, 2));
        shown->Redraw();
    }
    EXPECT_EQ(PixelsOf(wrapped), PixelsOf(asDrawn));
}

// A field or a bar too narrow for its text shows the start of it, which for a text set from the right is at the
// right: texts that differ only in their last word look the same, and those that differ in their first do not.
TEST_F(ControlsTest, ATextTooWideForItsFieldOrBarShowsItsStartInEitherDirection) {
    std::string hebrew;
    for (int word = 0; word < 12; ++word)
        hebrew += " \u05D9\u05E8\u05D5\u05E7";
    const struct {
        const char* first;
        const char* otherFirst;
        std::string middle;
    } texts[] = {{"\u05E2\u05E5", "\u05E2\u05DC", hebrew}, {"The", "One", " green tree that stands by the house"}};
    const auto field = [](const std::string& text) -> QK_BaseWidget* { return new QK_TextControl(120, text.c_str()); };
    const auto bar = [](const std::string& text) -> QK_BaseWidget* {
        auto* shown = new QK_ProgressBar(120);
        shown->SetLabel(text.c_str());
        return shown;
    };
    for (const auto& make : {std::function<QK_BaseWidget*(const std::string&)>(field), {bar}}) {
        for (const auto& text : texts) {
            SCOPED_TRACE(text.first);
            QK_BaseWidget* shown = make(text.first + text.middle + " 1");
            QK_BaseWidget* otherLast = make(text.first + text.middle + " 2");
            QK_BaseWidget* otherFirst = make(text.otherFirst + text.middle + " 1");
            QK_Wnd* window = ShowColumn({shown, otherLast, otherFirst});
            for (QK_BaseWidget* each : {shown, otherLast, otherFirst}) {
                each->SetShape(120, each->Height());
                each->Redraw();
            }
            EXPECT_EQ(PixelsOf(shown), PixelsOf(otherLast));
            EXPECT_NE(PixelsOf(shown), PixelsOf(otherFirst));
            window->CloseWindow();
        }
    }
}

// A label cut a word wider than its line at its right edge, so the end of a long path in an alert was never seen.
// Labels now go on with the word on the next line, after a slash where one fits; every byte is on a line, and every
// line fits.
TEST_F(ControlsTest, ALabelCutsAWordWiderThanALineAfterASlashWhereItCan) {
    const QK_Font& font = *QK_App::gRegularFont;
    const int width = font.StringWidth("/home/someone/Stories/");
    const struct {
        const char* text;
        std::vector<std::string> lines;  ///< Empty where only the rules below are checked.
    } cases[] = {
        {"Saved in /home/someone/Stories/Summer/pvplayer/panelvia.js: Is a directory",
         {"Saved in", "/home/someone/Stories/", "Summer/pvplayer/", "panelvia.js: Is a", "directory"}},
        {"Donaudampfschifffahrtsgesellschaftskapitän und Kapitänsmütze", {}},
        {"日本語のとても長い名前のフォルダの中にある物語のファイルです", {}},
        {"W /", {"W /"}},
        // A folder name too long for a line of its own is cut where the line is full, not after the slash before it,
        // which left "x/" alone on a line.
        {"x/Donaudampfschifffahrtsgesellschaftskapitaensmuetze/y", {}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.text);
        const QK_String text = each.text;
        std::vector<std::string> lines;
        std::string joined;
        int end = 0;
        for (const WordLine& line : WrapWords(text, font, width, LongWords::Cut)) {
            EXPECT_EQ(line.start, end) << "lines follow each other";
            EXPECT_NE(static_cast<unsigned char>(text.GetAt(line.start)) & 0xC0, 0x80) << "cut inside a character";
            end = line.end;
            lines.push_back(line.TrimmedIn(text).Std());
            joined += text.Slice(line.start, line.end).Std();
            EXPECT_TRUE(lines.back().size() == 1 || font.StringWidth(lines.back().c_str()) <= width) << lines.back();
            EXPECT_FALSE(lines.back().empty());
            // A line cut inside a word is full, or ends at a slash before a folder name that fits a line.
            if (const int cut = line.end; cut < text.Length() && text.GetAt(cut - 1) != ' ' && text.GetAt(cut) != ' ') {
                const std::string_view rest = text.View().substr(cut);
                const std::string_view name = rest.substr(0, std::min(rest.find('/') + 1, rest.find(' ')));
                EXPECT_TRUE(text.GetAt(cut - 1) == '/' ? font.StringWidth(std::string(name).c_str()) <= width
                                                       : font.StringWidth(text.Slice(line.start, cut + 1)) > width)
                    << lines.back();
            }
        }
        EXPECT_EQ(joined, each.text);
        if (!each.lines.empty()) {
            EXPECT_EQ(lines, each.lines);
        }
    }
    // A field keeps its words whole, for its caret.
    EXPECT_EQ(WrapWords("/home/someone/Stories/Summer/pvplayer/panelvia.js", font, width).size(), 1u);
}

TEST_F(ControlsTest, AToolBarKeepsOneToolAndReportsThePointer) {
    const std::vector<const QK_image*> icons(4, App().ResourceImage("question"));
    ToolStrips strips;
    strips.Build(icons, 4, {48, 48});
    auto* bar = new QK_ToolBar(strips.fNormal, strips.fDown, strips.fDisabled, strips.fRollover);
    bar->SetButtonRange(4, 1);
    bar->SetButtonInfo(0, 0, 1, "", TOOL_EXCLUSIVE);
    bar->SetButtonInfo(1, 0, 2, "", TOOL_EXCLUSIVE);
    bar->SetButtonInfo(2, 0, 3, "", TOOL_TOGGLE);
    QK_Wnd* window = ShowColumn({bar});
    const auto cell = [bar](int column) { return Spot(bar, {48 * column + 20, 20}); };

    bar->EnableButton(1, false);
    EXPECT_TRUE(bar->ActivateFirstButton());
    for (const int column : {0, 1, 2, 3})
        Click(cell(column));
    EXPECT_THAT(TakeCodes(), ElementsAre(2, 3));
    bar->EnableAllButtons();
    Drag(cell(0), cell(1));
    EXPECT_TRUE(bar->IsButtonActive(2));
    bar->ActivateOnMouseDown(true);
    PressMouse(cell(0));
    EXPECT_THAT(TakeCodes(), ElementsAre(1));
    ReleaseMouse(cell(0));
    EXPECT_FALSE(bar->IsButtonActive(2));
    EXPECT_TRUE(bar->IsButtonActive(3));

    std::vector<int> hovered;
    FunctionHandler status([&](QK_Message& message) { hovered.push_back(message.GetOr("rollover_msg", -1)); });
    bar->SetRolloverHandler(&status, 9);
    for (const int column : {2, 2, 3})
        MoveMouse(cell(column));
    EXPECT_THAT(hovered, ElementsAre(3, -1));
    window->CloseWindow();
}

TEST_F(ControlsTest, AToolTipComesWhenThePointerRestsAndGoesWhenItMovesOn) {
    auto* button = new QK_Button("Wide enough to move in", 1);
    button->SetToolTip("Explains it");
    QK_Wnd* window = ShowColumn({button});
    const auto showsAfter = [&](double seconds) {
        fClock.Advance(seconds);
        return !window->FloatingLayers().empty();
    };
    window->OnMouseEnter();

    MoveMouse({button, {5, 5}});
    EXPECT_FALSE(showsAfter(0.7));
    EXPECT_TRUE(showsAfter(0.1));
    EXPECT_FALSE(showsAfter(3));
    MoveMouse({button, {9, 5}});
    EXPECT_FALSE(showsAfter(0.8)) << "not again at the same spot";

    MoveMouse({button, {40, 5}});
    EXPECT_TRUE(showsAfter(0.8));
    MoveMouse({window, {250, 150}});
    EXPECT_FALSE(showsAfter(0));
    EXPECT_FALSE(showsAfter(2));

    MoveMouse(button);
    EXPECT_TRUE(showsAfter(0.8));
    Click(button);
    EXPECT_FALSE(showsAfter(2));
    EXPECT_THAT(TakeCodes(), ElementsAre(1));
    EXPECT_EQ(fClock.CountTimers(), 0);
}

/// The tooltip of a button in a window of its own, once the pointer has rested on the button; null where none shows.
const QK_ToolTip* RestOnAButtonWithTheToolTip(const std::string& text, FakeClock& clock, QK_Wnd** window) {
    auto* button = new QK_Button("Wide enough to move in", 1);
    button->SetToolTip(text.c_str());
    *window = ShowColumn({button});
    (*window)->OnMouseEnter();
    MoveMouse({button, {5, 5}});
    clock.Advance(0.8);
    const auto& layers = (*window)->FloatingLayers();
    return layers.size() == 1 ? dynamic_cast<const QK_ToolTip*>(layers[0]) : nullptr;
}

// A tooltip kept a word wider than its window, such as a long path, whole on one line, which ran on past the
// window's right edge. It now goes on over the next lines as a label does, and stays in the window.
TEST_F(ControlsTest, AToolTipWiderThanItsWindowGoesOnOverTheNextLines) {
    const std::string path = "/home/someone/Stories/the_kites_and_the_boats_on_the_lake/second_draft/Kites.plix";
    for (const std::string& text : {path, "Opens " + path + " again"}) {
        SCOPED_TRACE(text);
        QK_Wnd* window = nullptr;
        const QK_ToolTip* tip = RestOnAButtonWithTheToolTip(text, fClock, &window);
        ASSERT_TRUE(tip);
        if (text == path)
            SaveScreenshot(window, "tooltip_with_a_long_path");
        EXPECT_EQ(tip->Frame().Intersection(window->Bounds()), tip->Frame()) << tip->Frame().right;
        std::string joined;
        for (const QK_String& line : tip->Lines()) {
            EXPECT_LE(QK_App::gRegularFont->StringWidth(line), tip->Frame().Width()) << line.Buffer();
            joined += line.Std();
        }
        // Every character is shown; only the spaces where lines break go.
        std::string unspaced = text;
        std::erase(unspaced, ' ');
        std::erase(joined, ' ');
        EXPECT_EQ(joined, unspaced);
        EXPECT_TRUE(tip->Lines().front().Std().ends_with("/") || tip->Lines().front() == "Opens");
        window->CloseWindow();
    }
}

// A tooltip that begins in Latin and goes on in Hebrew over several lines reads each of them from the left, as its
// first line; a line of Hebrew alone was set from the right.
TEST_F(ControlsTest, EveryLineOfAToolTipIsSetInTheDirectionOfItsFirst) {
    std::string text = "Opens";
    for (int word = 0; word < 40; ++word)
        text += " \u05E2\u05E5 \u05D9\u05E8\u05D5\u05E7";
    QK_Wnd* window = nullptr;
    const QK_ToolTip* tip = RestOnAButtonWithTheToolTip(text, fClock, &window);
    ASSERT_TRUE(tip);
    ASSERT_GT(tip->Lines().size(), 2u);
    for (const QK_String& line : tip->Lines())
        EXPECT_FALSE(SetsFromTheRight(line.View())) << line.Buffer();
    window->CloseWindow();
}

TEST_F(ControlsTest, ProgressShowsAtOnceAndStopsItsTimerWithItsWindow) {
    QK_Wnd* owner = ShowColumn({});
    auto* progress = new QK_ProgressWnd("Work", owner, true, 7);
    progress->Go();
    AwaitWindow(progress);
    QK_View* row = progress->Layer(0)->GetChild(0)->GetChild(1);
    const Spot nearEnd(row->GetChild(0), {480, 8});
    const rgb_color empty = ColorOnScreen(nearEnd);
    progress->SetValue(5);
    EXPECT_TRUE(WaitFor([&] { return ColorOnScreen(nearEnd) != empty; }));

    Click(row->GetChild(1));
    EXPECT_THAT(TakeCodes(), ElementsAre(7));
    EXPECT_EQ(fClock.CountTimers(), 1);
    progress->CloseWindow();
    EXPECT_EQ(fClock.CountTimers(), 0);
}

TEST_F(ControlsTest, AResourceImageIsDrawnFromItsTwinAtScaleTwo) {
    const QK_image* image = App().ResourceImage("information");
    const QK_image* twin = DualImage::TwinOf(image);
    ASSERT_TRUE(twin);
    QK_BaseImage target(twin->width, twin->height);
    QK_Graphics g(target);
    g.SetViewPixelScaling(2);
    PaintImage(&g, image, {});
    const int middle = twin->height / 2;
    for (int x = 0; x < twin->width; ++x) {
        const Pixel32 expected = twin->Row32(middle)[x];
        EXPECT_TRUE(expected.a == 0 || target.Row32(middle)[x] == expected) << x;
    }
}

}  // namespace
