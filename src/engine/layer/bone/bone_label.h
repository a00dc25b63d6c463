#pragma once

class BoneLayer;
class QK_Graphics;
class QK_Matrix;

/// Half the width of a bone's diamond, as a fraction of its length.
constexpr float kBoneHalfWidth = 0.075f;

/// Writes a bone's name by its base, clear of the bone. `toLayer` is the matrix by which the bone is drawn.
void DrawBoneLabel(const BoneLayer& layer, int id, const QK_Matrix& toLayer, QK_Graphics& g);
