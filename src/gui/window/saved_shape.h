#pragma once

#include <optional>

#include "base/math/qk_point.h"

class QK_String;

// The sizes that windows and panels keep in the preferences, under a name followed by "_shape". With an empty name
// nothing is kept.

/// Within sensible limits, whatever the file says.
std::optional<QK_Point> LoadShape(const QK_String& name);
void SaveShape(const QK_String& name, QK_Point size);
