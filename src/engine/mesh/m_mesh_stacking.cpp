// The order in which shapes are drawn.

#include <algorithm>

#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_support.h"

/// `to` is clamped, and the shapes between close up.
void M_Mesh::MoveShape(int from, int to) {
    const auto source = fShapes.begin() + from;
    const auto target = fShapes.begin() + std::clamp(to, 0, GetNumShapes() - 1);
    if (source < target)
        std::rotate(source, source + 1, target + 1);
    else
        std::rotate(target, source, source + 1);
}

void M_Mesh::LowerShape(int shapeID, bool toBack) {
    if (CheckIndexOf(fShapes, shapeID, "M_Mesh:LowerShape"))
        MoveShape(shapeID, toBack ? 0 : shapeID - 1);
}

void M_Mesh::RaiseShape(int shapeID, bool toFront) {
    if (CheckIndexOf(fShapes, shapeID, "M_Mesh:RaiseShape"))
        MoveShape(shapeID, toFront ? GetNumShapes() - 1 : shapeID + 1);
}

void M_Mesh::PlaceShapeAbove(int shapeID, int otherID) {
    constexpr const char* kOperation = "M_Mesh:PlaceShapeAbove";
    if (CheckIndexOf(fShapes, shapeID, kOperation) && CheckIndexOf(fShapes, otherID, kOperation))
        MoveShape(shapeID, shapeID < otherID ? otherID : otherID + 1);
}

void M_Mesh::PlaceShapeBehind(int shapeID, int otherID) {
    constexpr const char* kOperation = "M_Mesh:PlaceShapeBehind";
    if (CheckIndexOf(fShapes, shapeID, kOperation) && CheckIndexOf(fShapes, otherID, kOperation))
        MoveShape(shapeID, shapeID < otherID ? otherID - 1 : otherID);
}
