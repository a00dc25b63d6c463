#pragma once

#include <vector>

class VexoLayer;

/// Reorders these children of the page among the places they hold, so that they read as a comic does: rows from the
/// top down, and each row from left to right. The page's other children keep their places.
void PutInReadingOrder(VexoLayer& page, std::vector<VexoLayer*> pieces);

/// Numbers the pieces that share a name but for a trailing number ("Panel 2") again in their child order, from the
/// least number among them, passing over the numbers that the page's other children of that name hold.
void NumberApart(VexoLayer& page, const std::vector<VexoLayer*>& pieces);
