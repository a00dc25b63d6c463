#pragma once

#include "base/math/qk_matrix.h"
#include "gfx/draw/qk_graphics.h"

class M_Shape;
class SeededRandom;
class VexoLayer;

/// The filled area of a vector layer, as a place from which particles start.
class ParticleSource {
public:
    /// Takes the layer's shapes and its transform as they are at the frame.
    void Prepare(VexoLayer& base, int docFrame);
    /// False when memory was short.
    bool IsValid() const { return fImage.IsValid(); }

    /// In the space of the base layer's parent. Far outside any view when no filled place is found.
    QK_Vector3 RandomLocationInSource(float depth, SeededRandom& random) const;

private:
    void Fill(const M_Shape& shape);

    QK_BaseImage fImage;
    QK_Graphics fGraphics;
    QK_Matrix fFromImage;  ///< From the square from -1 to 1 that the image covers.
};
