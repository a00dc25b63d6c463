#pragma once

#include "base/math/qk_vector3.h"

/// How a particle layer emits. Lengths are layer units, times seconds and angles radians from the x axis.
struct ParticleSettings {
    static constexpr int kMostParticles = 1000000;

    int fNumParticles = 100;
    int fPreviewParticles = 20;     ///< How many of them the edit view shows.
    bool fUseBaseAsSource = false;  ///< Particles start in the first child's shapes, in place of the ellipse.
    int fLifetime = 24;             ///< Frames; 0 or less is for ever.
    int fSeed = 0;
    bool fOrientation = true;   ///< A particle's y axis follows its velocity.
    bool fFreeFloating = true;  ///< Particles stay behind when the layer moves.
    bool fEvenlySpaced = false;
    bool fRandomStartTime = false;  ///< Each launch starts the child's animation at a random frame.
    QK_Vector3 fSourceDimensions{0.1f, 0.1f, 0};
    float fStartDirection = kPiF / 2;
    float fStartSpread = 0.17453294f;
    float fVelocity = 2;
    float fVelocitySpread = 0.5f;
    float fDamping = 0;  ///< The fraction of the velocity that is lost in a second.
    float fAccelAngle = 4.712389f;
    float fAccelRate = 4;
    bool fFullSpeedStart = true;  ///< The system is running already at frame 0.
};
