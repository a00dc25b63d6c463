#pragma once

class M_Style;

/// The document style that the user has selected, which new shapes inherit; null when there is none. Not owned.
inline M_Style* gSelectedStyle = nullptr;
