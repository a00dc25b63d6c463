#pragma once

#include <memory>

class GroupLayer;
class M_Mesh;
class M_Shape;
class VexoLayer;

/// By how much a panel enlarges lengths: the mean of the sizes of its x and y scale at frame 0. Never 0.
float MeanPanelScale(const VexoLayer& panel);

/// Makes an empty group a panel, by giving it the vector layer that masks it. Returns that layer's empty mesh.
M_Mesh& AddPanelShapeLayer(GroupLayer& group);

/// Filled and outlined, in the default colours and width, and without edges.
std::unique_ptr<M_Shape> NewPanelShape();

/// Gives the shape every segment of the mesh and adds it, leaving all points selected.
void AddShapeOverAllCurves(M_Mesh& mesh, std::unique_ptr<M_Shape> shape);

/// Makes an empty mesh a rectangle about the origin.
void BuildPanelRectangle(M_Mesh& mesh, float width, float height);
