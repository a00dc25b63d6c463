

#include "base/text/ascii.h"
#include "gfx/font/font_face.h"
#include "gfx/font/qk_font.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_wnd.h"

#include "platform/clipboard.h"
#include "tests/gui/support/real_input.h"
#include "tests/gui/support/widget_test.h"
#include "tests/support/counting_allocator.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using TextControlTest = WidgetTest;

/// The desktop's interface face, counting the bytes of text that it lays out to measure and to draw.
class CountingFace : public FontFace {
public:
    CountingFace() : fFont(QK_Font::GetNativeFont(QK_Font::GetSystemFontName(), 12, QK_Font::kPlain, false)) {}

    int Ascent() const override { return fFont->FontHeight(); }
    int LineHeight() const override { return fFont->LineToLineHeight(); }
    int Width(std::string_view text) const override {
        fMeasured += text.size();
        return fFont->StringWidth(std::string(text).c_str());
    }
    std::vector<int> StartWidths(std::string_view text) const override {
        fMeasured += text.size();
        return fFont->StartWidths(text);
    }
    void Draw(const QK_image& image, std::string_view text, int x, int y, const rgb_color& color) const override {
        fDrawn += text.size();
        fFont->DrawString(&image, std::string(text).c_str(), x, y, color);
    }

    std::unique_ptr<QK_Font> fFont;
    mutable size_t fMeasured = 0;
    mutable size_t fDrawn = 0;
};

/// Fields in that face, which outlives their windows.
class CountedTextControlTest : public TextControlTest {
protected:
    CountingFace* fFace = new CountingFace;
    QK_Font fFont{std::unique_ptr<FontFace>(fFace)};
};

/// A multi-line field that edits and draws itself, with no native editor over it.
QK_TextControl* OwnEditorNotes() {
    auto* field = new QK_TextControl(100, "", 1, FIELD_MULTILINE);
    field->SetExemptFromNativeControls(true);
    field->SetShapeForced(100, 60);
    return field;
}

TEST_F(TextControlTest, NumbersAreWrittenShortlyAndReadWithinLimits) {
    QK_TextControl field(0, "", 0, FIELD_FLOAT);
    for (const auto& [value, text] :
         {std::pair(2.5f, "2.50"), {2.1234f, "2.1234"}, {3.0002f, "3"}, {-0.25f, "-0.25"}}) {
        field.SetValue(value);
        EXPECT_STREQ(field.Value(), text);
    }
    field.SetFieldType(FIELD_INT);
    field.SetValue(-2.5f);
    EXPECT_STREQ(field.Value(), "-3");
    for (const auto& [text, value] : {std::pair("", 0), {"x1", 0}, {"12x", 12}, {"-4294967297", -1000000}}) {
        field.SetValue(text);
        EXPECT_EQ(field.IntValue(), value) << text;
        EXPECT_EQ(field.FloatValue(), value) << text;
    }
}

TEST_F(TextControlTest, TheWheelStepsEachKindOfNumber) {
    const struct {
        unsigned kind;
        bool whole;
        const char* before;
        float notches;
        unsigned modifiers;
        const char* after;
    } cases[] = {
        {FIELD_INT, false, "5", -0.3f, 0, "4"},
        {FIELD_INT, false, "5", 0.3f, 0, "5"},
        {FIELD_INT, false, "5", 1, MODIFIER_SHIFT, "7"},
        {FIELD_UINT, false, "0", -1, 0, "0"},
        {FIELD_FLOAT, false, "1", -1, MODIFIER_COMMAND, "0.8750"},
        {FIELD_FLOAT, true, "1.9", 1, 0, "3"},
        {FIELD_UFLOAT, true, "0", -1, 0, "0"},
        {FIELD_TEXT, false, "5", 1, 0, "5"},
    };
    for (const auto& [kind, whole, before, notches, modifiers, after] : cases) {
        QK_TextControl field(0, before, 1, kind);
        field.SetHandler(&App());
        field.SetWheelInteger(whole);
        field.OnMouseWheel(notches, {}, modifiers, nullptr);
        EXPECT_STREQ(field.Value(), after) << kind;
        EXPECT_EQ(TakeCodes().size(), QK_String(before) == after ? 0u : 1u) << kind;
    }
}

TEST_F(TextControlTest, TypingIsFilteredAndReportedOnceWhenEditingEnds) {
    auto* first = new QK_TextControl(100, "", 1, FIELD_INT);
    auto* second = new QK_TextControl(100, "", 2, FIELD_UFLOAT);
    second->SetConstantMessages(true);
    first->SetUnchangedMessage(3);
    QK_Wnd* window = ShowColumn({first, second});
    first->SetValue(99);

    PressKey(window, KEY_TAB);
    TypeText(window, "-1a23");
    PressKey(window, KEY_LEFT);
    PressKey(window, KEY_BACKSPACE);
    EXPECT_STREQ(first->Value(), "-13");
    EXPECT_THAT(TakeCodes(), IsEmpty());
    PressKey(window, KEY_TAB);
    TypeText(window, "-.5");
    EXPECT_STREQ(second->Value(), ".5");
    // "." alone is no number yet.
    EXPECT_THAT(TakeCodes(), ElementsAre(1, 2));

    Click(first);
    ShowInWindow(new QK_StaticText("Takes the keyboard"));
    EXPECT_THAT(TakeCodes(), ElementsAre(3));
    EXPECT_EQ(gFocusedTextControl, nullptr);
    EXPECT_EQ(fClock.CountTimers(), 0);
}

TEST_F(TextControlTest, ADoubleOrTripleClickTakesTheWholeValueToBeTypedOver) {
    for (const int clicks : {2, 3}) {
        auto* field = new QK_TextControl(100, "", 1, FIELD_UFLOAT);
        QK_Wnd* window = ShowInWindow(field);
        field->SetValue("100");
        DoubleClick(field);
        if (clicks == 3) {
            PressMouse(field);
            ReleaseMouse(field);
        }
        TypeText(window, "15");
        PressKey(window, KEY_RETURN);
        EXPECT_STREQ(field->Value(), "15") << clicks;
    }
}

TEST_F(TextControlTest, ANumberFieldRefusesTextThatIsNoNumberAndShowsItsValueAgain) {
    const struct {
        unsigned kind;
        const char* typed;
        const char* after;
    } cases[] = {
        {FIELD_FLOAT, "0-0.9", "0.50"}, {FIELD_FLOAT, "-", "0.50"}, {FIELD_FLOAT, "1.2.3", "0.50"},
        {FIELD_FLOAT, "-2.", "-2."},    {FIELD_FLOAT, "", ""},      {FIELD_INT, "4-4", "0.50"},
        {FIELD_INT, "-12", "-12"},      {FIELD_INT, "1,5", "0.50"}, {FIELD_UINT, "1.5", "0.50"},
        {FIELD_FLOAT, "2,5", "2.5"},    {FIELD_UFLOAT, ",5", ".5"},
    };
    for (const auto& [kind, typed, after] : cases) {
        auto* field = new QK_TextControl(100, "", 1, kind);
        QK_Wnd* window = ShowInWindow(field);
        field->SetValue("0.50");
        field->Focus(true);
        PressKey(window, KEY_BACKSPACE);
        TypeText(window, typed);
        PressKey(window, KEY_RETURN);
        EXPECT_STREQ(field->Value(), after) << typed;
        EXPECT_EQ(TakeCodes().size(), QK_String(after) != "0.50" ? 1u : 0u) << typed;
    }
}

TEST_F(TextControlTest, TheFieldsOwnEditorKeepsCharactersWhole) {
    QK_TextControl* field = OwnEditorNotes();
    QK_Wnd* window = ShowColumn({field});
    Click(field);
    Clipboard::SetText("äö€");
    PressKey(window, 'v', MODIFIER_COMMAND);
    PressKey(window, KEY_LEFT);
    PressKey(window, KEY_BACKSPACE);
    PressKey(window, KEY_RETURN);
    EXPECT_STREQ(field->Value(), "ä\r€");

    Drag({field, {99, 5}}, {field, {0, 5}});
    PressKey(window, 'x', MODIFIER_COMMAND);
    EXPECT_EQ(Clipboard::Text(), "ä");
    EXPECT_STREQ(field->Value(), "\r€");
}

// Four MiB of spaces before a word: wrapping that measures the whole line again for each space would take hours
// here, so the test only ends when the text is wrapped in one pass. The spaces are not drawn, nor do they move the
// word.
TEST_F(TextControlTest, AHugePastedTextOfSpacesShowsAsItsWordAlone) {
    QK_TextControl* field = OwnEditorNotes();
    QK_Wnd* window = ShowColumn({field});
    Click(field);
    TypeText(window, "end");
    const std::vector<uint32_t> typed = PixelsOf(field);

    const std::string pasted = std::string(4 << 20, ' ') + "end";
    PressKey(window, 'a', MODIFIER_COMMAND);
    Clipboard::SetText(pasted);
    PressKey(window, 'v', MODIFIER_COMMAND);
    EXPECT_EQ(QK_String(field->Value()).Std(), pasted);
    EXPECT_EQ(PixelsOf(field), typed);
    PressKey(window, KEY_RETURN);
    TypeText(window, "next");
    EXPECT_NE(PixelsOf(field), typed);
}

TEST_F(TextControlTest, TheCaretStaysInViewInALongLine) {
    auto* field = new QK_TextControl(60, "", 1, FIELD_INT);
    QK_Wnd* window = ShowColumn({field});
    Click(field);
    TypeText(window, "12345678901234567890");
    EXPECT_EQ(field->FindPos({field->InnerRect().right - 8, 8}), 20);
    PressKey(window, KEY_HOME);
    EXPECT_EQ(field->FindPos({field->InnerRect().left, 8}), 0);
}

// A MiB of digits pasted into a number field: a click that measured the line again for each digit would take hours
// here, so the test only ends when a click finds its place with a few measures of the line.
TEST_F(TextControlTest, AClickFindsItsPlaceInAHugePastedLine) {
    auto* field = new QK_TextControl(100, "", 1, FIELD_INT);
    QK_Wnd* window = ShowColumn({field});
    Click(field);
    const std::string pasted(1 << 20, '7');
    Clipboard::SetText(pasted);
    PressKey(window, 'v', MODIFIER_COMMAND);
    Click({field, {field->InnerRect().right - 8, field->Height() / 2}});
    TypeText(window, "8");
    PressKey(window, KEY_HOME);
    Click({field, {field->InnerRect().left + 1, field->Height() / 2}});
    TypeText(window, "9");
    EXPECT_EQ(QK_String(field->Value()).Std(), "9" + pasted + "8");
}

// Where a click puts the caret: before the first character whose middle lies right of the point, each start measured
// alone.
int PlaceOfClick(const QK_Font& font, const std::string& text, int x) {
    const auto widthTo = [&](size_t end) { return font.StringWidth(text.substr(0, end).c_str()); };
    for (size_t place = 0; place < text.size();) {
        size_t next = place + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            ++next;
        if (widthTo(place) + widthTo(next) >= 2 * x)
            return static_cast<int>(place);
        place = next;
    }
    return static_cast<int>(text.size());
}

// A line of a MiB is measured once for all the clicks and drags in it, not again for each; the caret lands where it
// did when each start was measured alone, whatever the characters.
TEST_F(CountedTextControlTest, ClicksInALongLineMeasureItOnceAndLandWhereTheyDid) {
    CountingFace* face = fFace;
    ASSERT_TRUE(face->fFont);
    auto* field = new QK_TextControl(200, "", 1, FIELD_TEXT, FOLLOW_LEFT_TOP, &fFont);
    field->SetExemptFromNativeControls(true);
    QK_Wnd* window = ShowColumn({field});
    const int middle = field->Height() / 2;
    for (const std::string text : {"Wavy AVA fill", "e\u0301te\u0301 n\u0303o", "\u6f22\u5b57\u304b\u306a mixed",
                                   "tab\there\t\tend", "\xff\xfe bad \xc3"}) {
        field->SetValue(text.c_str());
        Click(field);
        PressKey(window, KEY_HOME);
        for (int x = -2; x < face->fFont->StringWidth(text.c_str()) + 6; ++x)
            EXPECT_EQ(field->FindPos({field->InnerRect().left + x, middle}), PlaceOfClick(*face->fFont, text, x))
                << text << " at " << x;
    }

    const std::string pasted(1 << 20, '7');
    field->SetValue(pasted.c_str());
    Click(field);
    face->fMeasured = 0;
    for (int x = 0; x < 40; x += 4)
        Click({field, {field->InnerRect().left + x, middle}});
    PressKey(window, KEY_END);
    Drag({field, {field->InnerRect().right - 8, middle}}, {field, {field->InnerRect().left + 8, middle}});
    EXPECT_LE(face->fMeasured, pasted.size() + 4096);
    EXPECT_STREQ(field->Value(), pasted.c_str());
}

// The caret shows for 0.6 s and hides for 0.4 s: a blink puts back what lay under the caret, or paints the caret,
// and lays out none of the line, which looks as drawing the whole field again does.
TEST_F(CountedTextControlTest, TheCaretBlinksWithoutLayingOutTheLine) {
    CountingFace* face = fFace;
    const std::string line(1 << 20, '7');
    for (const unsigned kind : {FIELD_INT, FIELD_MULTILINE}) {
        auto* field = new QK_TextControl(200, "", 1, kind, FOLLOW_LEFT_TOP, &fFont);
        field->SetExemptFromNativeControls(true);
        QK_Wnd* window = ShowColumn({field});
        field->SetValue(kind == FIELD_INT ? line.c_str() : "two\rlines");
        Click(field);
        PressKey(window, KEY_END);
        PressKey(window, KEY_LEFT);
        const std::vector<uint32_t> shown = PixelsOf(field);
        face->fMeasured = face->fDrawn = 0;
        fClock.Advance(0.63);
        const std::vector<uint32_t> hidden = PixelsOf(field);
        EXPECT_EQ(face->fMeasured + face->fDrawn, 0u);
        field->Redraw();
        EXPECT_EQ(PixelsOf(field), hidden);
        EXPECT_NE(hidden, shown);
        face->fMeasured = face->fDrawn = 0;
        fClock.Advance(0.4);
        EXPECT_EQ(PixelsOf(field), shown);
        EXPECT_EQ(face->fMeasured + face->fDrawn, 0u);
        window->CloseWindow();
        Settle();
    }
}

TEST_F(TextControlTest, WithRealInputNonAsciiTextIsTypedAndPasted) {
    auto* name = new QK_TextControl(200, "old", 1);
    auto* count = new QK_TextControl(200, "", 2, FIELD_INT);
    ShowColumn({name, count});
    UseKeyboardLayout("de");
    RealClick(name);
    ASSERT_TRUE(WaitFor([&] { return name->IsFocused(); }));
    RealType("Größe ");
    Clipboard::SetText("Ελλάς €");
    RealKey("ctrl+v");
    EXPECT_TRUE(WaitFor([&] { return QK_String(name->Value()) == "Größe Ελλάς €"; })) << name->Value();
    EXPECT_THAT(TakeCodes(), IsEmpty());
    UseKeyboardLayout("us");

    RealKey("Tab");
    RealType("12");
    RealKey("ctrl+a");
    RealType("7");
    RealKey("Return");
    EXPECT_TRUE(WaitFor([&] { return App().fMessages.size() == 2; }));
    EXPECT_THAT(TakeCodes(), ElementsAre(1, 2));
    EXPECT_EQ(count->IntValue(), 7);
}

// A field that reports while typing polls its desktop editor ten times a second. Each poll copied a pasted text of
// megabytes twice over and compared it, which took most of a core while nobody typed.
TEST_F(TextControlTest, WithRealInputALongTextIsNotCopiedWhileItIsLeftAlone) {
    auto* notes = new QK_TextControl(200, "", 1, FIELD_MULTILINE);
    notes->SetConstantMessages(true);
    ShowColumn({notes});
    RealClick(notes);
    ASSERT_TRUE(WaitFor([&] { return notes->IsFocused(); }));
    std::string pasted;
    while (pasted.size() < (1 << 20))
        pasted += "words of a long paste ";
    Clipboard::SetText(pasted);
    RealKey("ctrl+v");
    ASSERT_TRUE(WaitFor([&] {
        fClock.Advance(0.1);
        return !App().fMessages.empty();
    }));
    EXPECT_THAT(TakeCodes(), ElementsAre(1));

    const AllocationCount idle = CountAllocations([&] { fClock.Advance(1); });
    EXPECT_LT(idle.bytes, 4096) << idle.allocations;
    EXPECT_THAT(TakeCodes(), IsEmpty());
    EXPECT_EQ(QK_String(notes->Value()).Std(), pasted);

    // What is typed after it is still reported, once.
    RealKey("BackSpace");
    ASSERT_TRUE(WaitFor([&] {
        fClock.Advance(0.1);
        return !App().fMessages.empty();
    }));
    EXPECT_THAT(TakeCodes(), ElementsAre(1));
    EXPECT_EQ(QK_String(notes->Value()).Std(), pasted.substr(0, pasted.size() - 1));
}

}  // namespace
