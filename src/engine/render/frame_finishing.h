#pragma once

#include "base/math/rgb_color.h"

class QK_BaseImage;

// What is done to a frame after its layers have been composed.

/// `right` becomes both views, by a VexoStereoMode. With `transparent` both come premultiplied, and are changed.
void CombineStereoViews(QK_BaseImage& left, QK_BaseImage& right, int mode, rgb_color background, bool transparent);

/// Maps colours into the studio range, 16 to 235.
void LimitToStudioRange(QK_BaseImage& image);
