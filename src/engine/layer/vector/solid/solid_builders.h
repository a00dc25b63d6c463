#pragma once

class M_Mesh;
class M_Mesh3D;
struct QK_image;

// Each adds the solid form of vector art to an emptied model; shape k gets material k + 1. `render` asks for the fine
// form in place of the edit view's coarse one.

/// Every shape becomes a slab of its own thickness; one without a fill, only the walls.
void Update3DExtrude(M_Mesh& art, M_Mesh3D& model, bool render);
/// Every curve of every shape is spun around the y axis.
void Update3DLathe(M_Mesh& art, M_Mesh3D& model, bool render);
/// Every filled shape becomes a pillow, without normals. `scratch` may be null, and is overwritten.
void Update3DInflate(M_Mesh& art, M_Mesh3D& model, bool render, const QK_image* scratch);
