#pragma once

#include <span>
#include <vector>

#include "base/math/seeded_random.h"
#include "engine/layer/particle/particle.h"
#include "engine/layer/particle/particle_settings.h"

class ParticleLayer;
class ParticleSource;

/// The simulation behind a particle layer. Each launch seeds the generator afresh, from the layer's seed, the
/// particle's and the frame, so it does not matter what was drawn before.
class ParticleSystem {
public:
    /// Frames. Bounds the work that a wild lifetime or timing offset can ask for.
    static constexpr int kLongestRun = 100000;

    explicit ParticleSystem(ParticleLayer& layer);
    ~ParticleSystem();

    std::span<Particle> Particles() { return fParticles; }
    /// Takes the layer's count of particles, and draws their seeds from the layer's.
    void Resize();
    void Forget(const VexoLayer& child);

    /// The document frame that the particles show.
    int Frame() const { return fFrame; }
    /// True when they must start again from the first frame: there are new ones, or the layer's timing has changed.
    bool IsStale() const;
    /// The layer's first frame starts afresh. Of the frames on the way, only the last is stepped going forward, and the
    /// first and the last going backward.
    void MoveTo(int docFrame);

    /// From the space of the particle's child to the layer's.
    QK_Matrix PlacementOf(const Particle& particle) const;
    /// Makes the child this particle's copy. Its springs carry on from the frame before once past `firstFrame`.
    void PoseChild(Particle& particle, int firstFrame) const;

private:
    QK_Matrix LayerTransformAt(int docFrame) const;
    int RandomChildFrame(int otherwise);
    void SeedLaunch(size_t index, int layerFrame);
    QK_Vector3 RandomPosition();
    void Aim(Particle& particle);
    void ChooseChild(Particle& particle);
    bool GrowOlder(Particle& particle) const;
    void Move(Particle& particle, float damping) const;

    void Reset();
    int StartInterval(int index);
    void SpreadPreview();
    void RunAhead();
    void StepForward(int docFrame);
    void StepBackward(size_t index, int docFrame);
    void ReturnToPreviousLife(size_t index, int docFrame);
    void SortByDistance();

    ParticleLayer& fLayer;
    const ParticleSettings& fSettings;
    std::vector<Particle> fParticles;
    std::vector<int> fSeeds;  ///< One for each place in fParticles; they do not move when the particles are sorted.
    SeededRandom fRandom;
    std::unique_ptr<ParticleSource> fSource;  ///< While the first child is the source.

    int fFrame = 0;
    int fTimingOffset = 0;
    bool fWasReset = false;
    float fFps = 24;
    QK_Vector2 fAcceleration;  ///< The change of velocity in a frame.
};
