#include "tests/gui/support/real_input.h"

#include <future>

#include "tests/gui/support/gui_test.h"
#include "tests/support/run_program.h"

namespace {

std::string ButtonNumber(unsigned button) {
    return button == BUTTON_LEFT ? "1" : button == BUTTON_RIGHT ? "3" : "2";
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
    spot.window->WndToScreen(spot.where);
    const int scale = spot.window->PixelScaleFactor();
    RunBeside({"xdotool", "mousemove", std::to_string(spot.where.x * scale), std::to_string(spot.where.y * scale)});
}

void RealPress(unsigned button) {
    RunBeside({"xdotool", "mousedown", ButtonNumber(button)});
}

void RealRelease(unsigned button) {
    RunBeside({"xdotool", "mouseup", ButtonNumber(button)});
}

void RealClick(Spot spot, unsigned button) {
    RealMove(spot);
    RunBeside({"xdotool", "mousedown", ButtonNumber(button), "mouseup", ButtonNumber(button)});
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
