#pragma once

#include <gmock/gmock.h>

#include "tests/engine/support/mesh_fixtures.h"

inline void PrintTo(const QK_Vector2& point, std::ostream* out) {
    *out << '(' << point.x << ", " << point.y << ')';
}

MATCHER_P2(IsAt, x, y, "") {
    return (arg - QK_Vector2(x, y)).Mag() < 1e-4f;
}

/// The x of each point of a curve, which the tests choose so as to tell the points apart.
inline std::vector<float> Xs(const M_Curve& curve) {
    std::vector<float> xs;
    for (int position = 0; position < curve.GetNumPoints(); ++position)
        xs.push_back(curve.GetPoint(position)->fPos.x);
    return xs;
}

/// "curve.segment" for each edge, in order.
inline std::string EdgeList(const M_Shape& shape) {
    std::string list;
    for (const ShapeEdge& edge : shape.Edges())
        list += (list.empty() ? "" : " ") + std::to_string(edge.curveID) + '.' + std::to_string(edge.segment);
    return list;
}
