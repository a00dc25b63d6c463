#pragma once

#include <vector>

#include "engine/mesh/m_shape.h"

/// The edges of `shape` in chain order: after each edge comes the first later one that starts where it ends, swapped
/// into place. Positions are compared, not point IDs, and a dead end is never pulled forward.
std::vector<ShapeEdge> ChainedEdges(const M_Shape& shape);
