#include "tests/gui/support/real_input.h"

#include <algorithm>
#include <future>
#include <iterator>

#include "platform/input_record.h"
#include "tests/gui/support/gui_test.h"
#include "tests/support/run_program.h"

namespace {

std::string ButtonNumber(unsigned button) {
    return button == BUTTON_LEFT ? "1" : button == BUTTON_RIGHT ? "3" : "2";
}

/// Sends the button's press or release, and handles events until the program has had it. A busy server may deliver a
/// button's event after it has moved the pointer for the next step, and so at the place of that step.
void ChangeButton(unsigned button, bool down) {
    RunBeside({"xdotool", down ? "mousedown" : "mouseup", ButtonNumber(button)});
    EXPECT_TRUE(WaitFor([=] { return ((InputRecord::Buttons() & button) != 0) == down; }))
        << "The button's " << (down ? "press" : "release") << " did not arrive";
}

/// xdotool's words for moving the pointer there.
std::vector<std::string> MoveWords(Spot spot) {
    spot.window->WndToScreen(spot.where);
    const int scale = spot.window->PixelScaleFactor();
    return {"mousemove", std::to_string(spot.where.x * scale), std::to_string(spot.where.y * scale)};
}

}  // namespace

std::string RunBeside(const std::vector<std::string>& arguments) {
    auto running = std::async(std::launch::async, RunProgram, arguments);
    EXPECT_TRUE(WaitFor([&] { return running.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const ProgramResult result = running.get();
    EXPECT_EQ(result.status, 0) << arguments.front();
    return result.output;
}

void RealMove(Spot spot) {
    std::vector<std::string> command = {"xdotool"};
    std::ranges::copy(MoveWords(spot), std::back_inserter(command));
    RunBeside(command);
}

void RealDragWhileBusy(const std::vector<Spot>& spots) {
    RealMove(spots.front());
    RealPress();
    std::vector<std::string> command = {"xdotool"};
    for (const Spot& spot : spots)
        std::ranges::copy(MoveWords(spot), std::back_inserter(command));
    EXPECT_EQ(RunProgram(command).status, 0);
    RealRelease();
}

void RealPress(unsigned button) {
    ChangeButton(button, true);
}

void RealRelease(unsigned button) {
    ChangeButton(button, false);
}

void RealClick(Spot spot, unsigned button) {
    RealMove(spot);
    RealPress(button);
    RealRelease(button);
}

void RealKey(const std::string& chord) {
    RunBeside({"xdotool", "key", chord});
}

void RealType(const std::string& text) {
    RunBeside({"env", "LC_ALL=C.UTF-8", "xdotool", "type", "--", text});
}

void UseKeyboardLayout(const std::string& layout) {
    RunBeside({"setxkbmap", layout});
}
