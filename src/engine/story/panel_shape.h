#pragma once

#include <memory>

class M_Mesh;
class M_Shape;

/// Filled and outlined, in the default colours and width, and without edges.
std::unique_ptr<M_Shape> NewPanelShape();

/// Gives the shape every segment of the mesh and adds it, leaving all points selected.
void AddShapeOverAllCurves(M_Mesh& mesh, std::unique_ptr<M_Shape> shape);

/// Makes an empty mesh a rectangle about the origin.
void BuildPanelRectangle(M_Mesh& mesh, float width, float height);
