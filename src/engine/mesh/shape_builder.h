#pragma once

#include <climits>
#include <functional>

class M_Mesh;
class M_Shape;
class M_Style;

/// Where a selection lies: on the curves from `firstCurve` to before `endCurve`, whose points are those from
/// `firstPoint` to before `endPoint`, which are on no other curve. The whole mesh by default.
struct MeshRegion {
    int firstPoint = 0;
    int endPoint = INT_MAX;
    int firstCurve = 0;
    int endCurve = INT_MAX;
};

/// How `BuildShapeFromSelection` makes its shape.
struct ShapeRequest {
    bool filled = true;
    /// When all its edges have outlines already, the shape gets none and goes behind them.
    bool fillBehindOutlines = false;
    int frame = 0;        ///< In the layer's time.
    int frameOffset = 0;  ///< The layer's frame at the document's frame 0. A shape made later is invisible until then.
    /// An unfilled shape over the same edges is also restyled rather than doubled.
    bool matchUnfilled = false;
    bool skipFillStyle = false;  ///< These two leave a part of the style at the default colours and width.
    bool skipLineStyle = false;
    /// The preview of the selection showed a gap, so no new fill may be added.
    bool previewWasOpen = false;
    /// When given, a filled shape must pass it. The shape knows its mesh, but is not in it yet.
    std::function<bool(M_Shape&)> isClosed;
    /// Without a template shape the shape takes the drawing tools' own fill, line and width, not the defaults of
    /// new styles, which panels take.
    bool toolStyle = false;
    /// Only this region of the mesh is looked at. A text makes its shapes glyph by glyph this way, each in time that
    /// follows the glyph and not the mesh.
    MeshRegion within{};
};

/// Makes a shape of the selected segments, in the style that new shapes get, or restyles the shape that covers exactly
/// those. Returns its index, or -1.
int BuildShapeFromSelection(M_Mesh& mesh, const ShapeRequest& request);

/// Gives the style the drawing tools' own fill, line and width from the frame on, as a new shape takes them when no
/// template shape is set.
void ApplyToolStyle(M_Style& style, int frame, bool fill = true, bool line = true);

/// Removes the actions from the channels of the shape whose style new shapes get.
void ClearNewShapeActions();
