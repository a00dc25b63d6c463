/*
 * Drives the colour picker through the swatch that opens it, and checks both the swatch's value
 * and the messages that reach the application. Pick arranges the work for the modal window, then
 * clicks the swatch to open it; the work ends with the answer, MSG_OK or MSG_CANCEL. What a test
 * expects after Pick is therefore the state once the picker has been answered.
 */
#include "gui/widgets/qk_color_picker.h"

#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_text_control.h"
#include "tests/gui/support/widget_test.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr int kColor = 7;
constexpr int kBefore = 8;
constexpr int kAfter = 9;
constexpr rgb_color kStart{10, 20, 30, 100};

class ColorPickerTest : public WidgetTest {
protected:
    void ShowSwatch(bool allowAlpha) {
        fSwatch = new QK_ColorSwatch(kStart, kColor, allowAlpha);
        ShowColumn({fSwatch});
    }

    void Pick(const std::function<void(QK_ColorPicker&)>& work, int answer) {
        // Has to be set up before the click that opens the picker. The lambda holds references to
        // Pick's parameters, so it must have run by the time Pick returns.
        WhenModal([&](QK_Wnd& window) {
            auto& picker = dynamic_cast<QK_ColorPicker&>(*window.Layer(0));
            work(picker);
            picker.SendMessage(answer);
        });
        Click(fSwatch);
    }

    QK_ColorSwatch* fSwatch = nullptr;
};

TEST_F(ColorPickerTest, AConfirmedPickIsBracketedForUndoEvenWithAHandler) {
    ShowSwatch(false);
    fSwatch->SetModalMessages(kBefore, kAfter);
    fSwatch->SetHandler(&App());
    Pick(
        [](QK_ColorPicker& picker) {
            // The text lands in the hex field and is read as a number filled up from the left:
            // "80" is 000080, so red is 0 and blue 128. With "4000" it becomes 804000, and 300 in
            // the blue field is held to 255, which gives 8040FF.
            TypeText(picker.Window(), "80");
            EXPECT_EQ(picker.fByteFields[0]->IntValue(), 0);
            EXPECT_EQ(picker.fByteFields[2]->IntValue(), 128);
            TypeText(picker.Window(), "4000");
            picker.fByteFields[2]->Focus(true);
            TypeText(picker.Window(), "300");
            EXPECT_STREQ(picker.fHexField->Value(), "8040FF");
        },
        MSG_OK);
    constexpr rgb_color kPicked{128, 64, 255, 255};
    EXPECT_EQ(fSwatch->Value(), kPicked);
    // An ASSERT, since the lines below index the messages and must not run when there are fewer.
    ASSERT_THAT(App().Codes(), ElementsAre(kBefore, kColor, kColor, kAfter, kColor));
    // The first colour message carries the starting colour, with alpha 255 in place of 100 because
    // this swatch allows no alpha.
    EXPECT_EQ(App().fMessages[2].GetColor("color"), (rgb_color{10, 20, 30, 255}));
    EXPECT_EQ(App().fMessages[4].GetColor("color"), kPicked);
}

TEST_F(ColorPickerTest, CancelUndoesALivePreviewAndOtherwiseSaysNothing) {
    ShowSwatch(true);
    // The drag starts in the middle of the alpha view and ends at a point given in window
    // coordinates, near the window's top edge, where alpha is expected to reach 255.
    const auto changeAlpha = [](QK_ColorPicker& picker) { Drag(picker.fAlphaView, {picker.Window(), {5, 1}}); };
    Pick(changeAlpha, MSG_CANCEL);
    EXPECT_THAT(TakeCodes(), IsEmpty());

    fSwatch->SetConstantMessages(true);
    Pick(
        [&](QK_ColorPicker& picker) {
            changeAlpha(picker);
            EXPECT_EQ(fSwatch->Value(), (rgb_color{10, 20, 30, 255}));
        },
        MSG_CANCEL);
    EXPECT_EQ(fSwatch->Value(), kStart);
    // With constant messages the preview has already been reported, so cancelling has to report
    // the old colour as well.
    EXPECT_EQ(App().fMessages.back().GetColor("color"), kStart);
}

TEST_F(ColorPickerTest, TheColourUnderThePointerIsPickedAndTheSampleBringsTheOldOneBack) {
    ShowSwatch(true);
    // Makes the swatch follow the picker while it is open, so that the work can read each pick
    // from fSwatch.
    fSwatch->SetConstantMessages(true);
    Pick(
        [&](QK_ColorPicker& picker) {
            Click({picker.fHueView, {10, 60}});
            // Read after the hue click, which decides the shades on offer, and before the shade is
            // clicked. The row comes first here, so [90][180] is the point {180, 90} clicked next.
            const rgb_color shown = picker.fShadeView->ViewImage()->Row32(90)[180].Color();
            Click({picker.fShadeView, {180, 90}});
            for (const auto byte : {&rgb_color::r, &rgb_color::g, &rgb_color::b})
                EXPECT_NEAR(fSwatch->Value().*byte, shown.*byte, 4);
            EXPECT_EQ(fSwatch->Value().a, kStart.a);
            // The value after MSG_OK is kStart again only because this click replaced the shade
            // picked above.
            Click({picker.fSampleView, {10, 40}});
        },
        MSG_OK);
    EXPECT_EQ(fSwatch->Value(), kStart);
}

}  // namespace
