#pragma once

#include <string>
#include <vector>

#include "engine/mesh/m_mesh.h"
#include "tests/engine/support/text_stream.h"

/// Adds a smooth curve through `points`, at frame 0.
M_Curve& AddCurveThrough(M_Mesh& mesh, const std::vector<QK_Vector2>& points, bool closed = false);

/// Adds a closed curve with four peaked corners, counter-clockwise from `corner`.
M_Curve& AddSquare(M_Mesh& mesh, QK_Vector2 corner = {}, float side = 1);

/// Adds a shape over all segments of a curve: filled when that is closed, and otherwise an outline.
M_Shape& AddShapeOver(M_Mesh& mesh, const M_Curve& curve);

/// The first rule of the mesh that does not hold; empty when all do.
std::string BrokenInvariant(const M_Mesh& mesh);

std::string MeshText(M_Mesh& mesh, Medium medium = Medium::Disk, int version = gProjFileVersion);
