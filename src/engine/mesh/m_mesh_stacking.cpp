// The order in which shapes are drawn.

#include <algorithm>

#include "base/util/list_algorithms.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_support.h"

/// `to` is clamped, and the shapes between close up.
void M_Mesh::MoveShape(int from, int to) {
    // The callers in this file have checked `from` by now, so there is at least one shape and the
    // upper bound of the clamp can't fall below 0. Lowering shape 0 asks for -1 and gets 0.
    MoveItem(fShapes, from, std::clamp(to, 0, GetNumShapes() - 1));
}

void M_Mesh::LowerShape(int shapeID, bool toBack) {
    if (CheckIndexOf(fShapes, shapeID, "M_Mesh:LowerShape"))
        MoveShape(shapeID, toBack ? 0 : shapeID - 1);
}

void M_Mesh::RaiseShape(int shapeID, bool toFront) {
    if (CheckIndexOf(fShapes, shapeID, "M_Mesh:RaiseShape"))
        MoveShape(shapeID, toFront ? GetNumShapes() - 1 : shapeID + 1);
}

// Taking the shape out first moves the ones above it down by one. Of shapes 0 to 4, 1 goes above 3
// by moving to 3, while 3 goes above 1 by moving to 2.
void M_Mesh::PlaceShapeAbove(int shapeID, int otherID) {
    constexpr const char* kOperation = "M_Mesh:PlaceShapeAbove";
    if (CheckIndexOf(fShapes, shapeID, kOperation) && CheckIndexOf(fShapes, otherID, kOperation))
        MoveShape(shapeID, shapeID < otherID ? otherID : otherID + 1);
}

// The same shift applies here: 1 goes behind 3 by moving to 2, and 3 goes behind 1 by moving to 1.
void M_Mesh::PlaceShapeBehind(int shapeID, int otherID) {
    constexpr const char* kOperation = "M_Mesh:PlaceShapeBehind";
    if (CheckIndexOf(fShapes, shapeID, kOperation) && CheckIndexOf(fShapes, otherID, kOperation))
        MoveShape(shapeID, shapeID < otherID ? otherID - 1 : otherID);
}
