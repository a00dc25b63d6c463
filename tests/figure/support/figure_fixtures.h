#pragma once

#include <string>

/// A figure of two boxes: "base", red, from x = 0 to 1, and its child "tip", blue, from x = 1 to 2, which the
/// parameter "Bend" turns about z at x = 1 (0 degrees at frame 0, 90 at frame 12 of a 24 frames-per-second scene of
/// 24 frames). Its second parameter, "Hidden", is hidden; its third, "Twist", is keyed at no frame.
std::string ArmFigureText();

/// A chain of `parts` parts, each a flat grid of `side` by `side` vertices cut into quads, and each bent about z by a
/// keyed "Bend". For measuring.
std::string ChainFigureText(int parts, int side);

/// A figure folder with its marker, in `folder`, which must exist. Returns the folder.
std::string MakeFigureFolder(const std::string& folder);
