#pragma once

#include <vector>

#include "base/io/qk_path.h"

/// Appends to VexoGlobals::BrushList a brush for every picture, and for every folder named as one, in `folders`, in
/// that order: a document names its brushes, and every program that draws documents finds them where the program
/// does, so that a stroke looks the same wherever it is drawn.
void AddBrushesFrom(const std::vector<QK_Path>& folders);

/// Has AddBrushesFrom(`folders`) done the first time that a brush is looked for by name, from any thread, rather than
/// now: a job that draws no brush stroke never lists the folders.
void AddBrushesFromWhenAsked(const std::vector<QK_Path>& folders);

/// Adds the brushes of the folders that AddBrushesFromWhenAsked named and that have not been listed yet. Safe from
/// any thread: a caller that comes while they are being listed waits until they are.
void AddAskedBrushes();
