#pragma once

#include <string_view>

class TextObj;

// Both draw in user units. When `filled`, a subpath that is left open is closed by a segment without a stroke.

/// The "d" attribute of a path.
void DrawSvgPath(TextObj& pen, std::string_view data, bool filled);

/// The "points" attribute of a polygon, which is `closed`, or of a polyline.
void DrawSvgPoints(TextObj& pen, std::string_view points, bool closed, bool filled);
