#pragma once

// Input through the X server, as a user gives it. Events arrive a little later: follow each step with WaitFor.

#include <string>
#include <vector>

#include "tests/gui/support/synthetic_input.h"

/// Runs a program that talks to ours, such as xdotool or xclip, handling events meanwhile. Returns its output.
std::string RunBeside(const std::vector<std::string>& arguments);

void RealMove(Spot spot);
/// These return once the program has had the button's press or release, before anything else moves the pointer.
void RealPress(unsigned button = BUTTON_LEFT);
void RealRelease(unsigned button = BUTTON_LEFT);
void RealClick(Spot spot, unsigned button = BUTTON_LEFT);
/// A drag with the left button whose moves are sent while this program handles no events, as a busy program meets
/// them: they all queue up behind the press. Returns once the program has had the release.
void RealDragWhileBusy(const std::vector<Spot>& spots);
/// A key in xdotool's spelling: "Return", "ctrl+shift+s".
void RealKey(const std::string& chord);
void RealType(const std::string& text);
/// Characters that the layout lacks are typed unreliably: for "äöü" choose "de" first, and "us" again afterwards.
void UseKeyboardLayout(const std::string& layout);
