#pragma once

#include <vector>

#include "base/io/qk_path.h"

/// Appends to VexoGlobals::BrushList a brush for every picture, and for every folder named as one, in `folders`, in
/// that order: a document names its brushes, and every program that draws documents finds them where the program
/// does, so that a stroke looks the same wherever it is drawn.
void AddBrushesFrom(const std::vector<QK_Path>& folders);
