#pragma once

#include <memory>

class M_ShapeStyle;

/// The menu command that empties an effect slot.
constexpr int kPlainStyleCommand = 10202;

/// The menu command that chooses the effect with this ShapeStyleID.
constexpr int ShapeStyleCommand(int styleID) {
    return kPlainStyleCommand + 1 + styleID;
}

/// A new effect with its default settings; null for an unknown ID or command.
std::unique_ptr<M_ShapeStyle> CreateShapeStyle(int styleID);
std::unique_ptr<M_ShapeStyle> CreateShapeStyleFromMenu(int command);
