#pragma once

class VexoLayer;

/// Whether the layer (may be null) must not be changed: it, its panel or its page is locked, or the page is hidden.
/// With `alert` the user is told why; a second attempt on the same layer only beeps.
bool CheckIfLocked(const VexoLayer* layer, bool alert);
