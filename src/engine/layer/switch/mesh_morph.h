#pragma once

class M_Mesh;

/// Moves the current positions and curvatures of `mesh` a fraction of the way to those of `toward`, point by point.
/// Keys stay as they are. Nothing happens unless the meshes have equally many points.
void MorphMesh(M_Mesh& mesh, const M_Mesh& toward, float fraction);
