#pragma once

#include <memory>

#include "base/io/qk_mem_stream.h"
#include "base/math/qk_matrix.h"

class VexoLayer;

/// One copy of a particle layer's child. Positions are in the layer's space, and velocities in its units a second.
struct Particle {
    QK_Vector3 fSpawnPos;
    QK_Vector3 fPos;
    QK_Vector2 fLaunchVelocity;
    QK_Vector2 fVelocity;
    int fStartInterval = 1;  ///< An inactive particle starts at a layer frame that this divides.
    int fAge = 0;            ///< Frames since its launch.
    int fChildFrame = 0;     ///< At which its child is shown.
    bool fActive = false;
    bool fPreview = false;       ///< The edit view shows it.
    QK_Matrix fLaunchTransform;  ///< The layer's full transform at the launch.
    VexoLayer* fChild = nullptr;
    std::unique_ptr<QK_MemStream> fDynamics;  ///< This copy's state of the springs in a child with bones.
};
