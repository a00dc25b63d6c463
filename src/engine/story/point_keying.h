#pragma once

class VexoLayer;

/// Keys the selected points of a vector layer where they are now. Under bones, the key is the position at rest that the
/// bones take there. Any other layer, and null, is left alone.
void AddPointKeyframe(int docFrame, VexoLayer* layer);
