

#include "base/text/ascii.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_wnd.h"

#include "platform/clipboard.h"
#include "tests/gui/support/real_input.h"
#include "tests/gui/support/widget_test.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using TextControlTest = WidgetTest;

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
    TypeText(window, "-1a.23");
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
        {FIELD_INT, "-12", "-12"},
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
        EXPECT_EQ(TakeCodes().size(), QK_String(after) == typed ? 1u : 0u) << typed;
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

}  // namespace
