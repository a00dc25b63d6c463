#pragma once

/// Axes of rotation and shear. Only the first three move anything.
enum QK_axis : int { X_AXIS, Y_AXIS, Z_AXIS, NEGX_AXIS, NEGY_AXIS, NEGZ_AXIS, FREE_AXIS };
