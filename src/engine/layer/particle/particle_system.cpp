/*
 * Launches, ages and moves the particles of a layer, one document frame at a time. Resize makes
 * the particles and their seeds; MoveTo then refreshes the source, frame rate and acceleration,
 * and resets or steps the particles before it sorts them by depth. Forward and backward steps
 * share the launch helpers, so both must draw from the generator in the same order. PoseChild
 * finally lends a child layer the place and frame of one particle.
 */
#include "engine/layer/particle/particle_system.h"

#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/group/depth_order.h"
#include "engine/layer/particle/particle_layer.h"
#include "engine/layer/particle/particle_source.h"
#include "engine/skeleton/skeleton.h"

namespace {

constexpr int kRandomStartFrames = 4096;

QK_Vector2 Direction(float angle) {
    return {std::cos(angle), std::sin(angle)};
}

}  // namespace

ParticleSystem::ParticleSystem(ParticleLayer& layer) : fLayer(layer), fSettings(layer.Settings()) {}

// Defined here because the unique_ptr needs the whole ParticleSource type to delete it.
ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::Resize() {
    const size_t count = fSettings.fNumParticles;
    // Compared before the resize. Going from 100 to 120 particles calls for a reset, as the new
    // ones were never launched; going down to 80 does not.
    fWasReset = fWasReset && count <= fParticles.size();
    fParticles.resize(count);
    fSeeds.resize(count);
    fRandom.Seed(fSettings.fSeed);
    // Drawn in order from the layer's seed, so a larger count leaves the earlier seeds as they
    // were.
    std::ranges::generate(fSeeds, [this] { return fRandom.Next(); });
}

// Particles hold plain pointers to the children, so a child that goes away must be cleared from
// each of them.
void ParticleSystem::Forget(const VexoLayer& child) {
    for (Particle& particle : fParticles) {
        if (particle.fChild == &child)
            particle.fChild = nullptr;
    }
}

bool ParticleSystem::IsStale() const {
    return !fWasReset || fTimingOffset != fLayer.TotalTimingOffset();
}

void ParticleSystem::MoveTo(int docFrame) {
    if (!fLayer.IsBaseValidSource())
        fSource.reset();
    else if (!fSource)
        fSource = std::make_unique<ParticleSource>();
    if (fSource)
        fSource->Prepare(*fLayer.Layer(0), docFrame);
    if (fLayer.Doc())
        fFps = fLayer.Doc()->Fps();
    // Needs fFps from just above. A rate of 4 at 24 frames a second adds 4 / 24, about 0.167, to
    // the velocity in each frame.
    fAcceleration = Direction(fSettings.fAccelAngle) * fSettings.fAccelRate / fFps;

    const int from = std::exchange(fFrame, docFrame);
    // Tested first, so that arriving from either side, or staying on this frame, resets. On
    // another frame, an unchanged docFrame takes no step.
    if (docFrame == fLayer.FirstFrame()) {
        Reset();
    } else if (docFrame > from) {
        StepForward(docFrame);
    } else if (docFrame < from) {
        for (size_t index = 0; index < fParticles.size(); ++index) {
            // From frame 20 to 10, a particle steps to 19 and then straight to 10. From 20 to 19
            // it steps once.
            if (docFrame < from - 1)
                StepBackward(index, from - 1);
            StepBackward(index, docFrame);
        }
    }
    // Velocities are flat, so depth within the layer comes only from the source or the z
    // dimension. Without either, the order is left alone.
    if (fSource || std::abs(fSettings.fSourceDimensions.z) > kEpsilon)
        SortByDistance();
}

QK_Matrix ParticleSystem::LayerTransformAt(int docFrame) const {
    QK_Matrix matrix;
    fLayer.GetFullTransform(docFrame, &matrix, nullptr);
    return matrix;
}

// The steps of a launch. The order of their draws decides what a seed looks like.

void ParticleSystem::SeedLaunch(size_t index, int layerFrame) {
    // Unsigned, so that large products wrap round instead of overflowing. A layer seed of 5, a
    // particle seed of 7 and frame 3 give 5 + 7 * 3 = 26.
    fRandom.Seed(uint32_t(fSettings.fSeed) + uint32_t(fSeeds[index]) * uint32_t(layerFrame));
}

int ParticleSystem::RandomChildFrame(int otherwise) {
    // With the setting off nothing is drawn, so the draws that follow move up by one.
    return fSettings.fRandomStartTime ? fRandom.Next() % kRandomStartFrames : otherwise;
}

QK_Vector3 ParticleSystem::RandomPosition() {
    const QK_Vector3 size = fSettings.fSourceDimensions;
    // When the source's image could not be made, the ellipse below takes its place.
    if (fSource && fSource->IsValid())
        return fSource->RandomLocationInSource(size.z, fRandom);
    // The root spreads the points evenly over the area.
    const float radius = 0.5f * float(std::sqrt(double{fRandom.NextUnit()}));
    const QK_Vector2 inCircle = Direction(fRandom.NextUnit() * kTwoPiF) * radius;
    // The dimensions are full widths, and the radius is at most a half: a width of 0.1 reaches
    // 0.05 to each side.
    return {inCircle.x * size.x, inCircle.y * size.y, fRandom.NextSigned() * (size.z * 0.5f)};
}

void ParticleSystem::Aim(Particle& particle) {
    particle.fPos = particle.fSpawnPos = RandomPosition();
    const float angle = fSettings.fStartDirection + fRandom.NextSigned() * fSettings.fStartSpread;
    // With velocity 2 and spread 0.5, a draw of -0.5 gives a speed of 1.75.
    const float speed = fSettings.fVelocity + fRandom.NextSigned() * fSettings.fVelocitySpread;
    particle.fVelocity = particle.fLaunchVelocity = Direction(angle) * speed;
}

void ParticleSystem::ChooseChild(Particle& particle) {
    // A first child that serves as the source is not handed out as a particle. With no other
    // children the particle gets null, which also avoids a remainder by zero.
    const LayerSpan choices = fLayer.Children().subspan(fSource ? 1 : 0);
    particle.fChild = choices.empty() ? nullptr : choices[fRandom.Next() % choices.size()].get();
}

/// True when the particle's life is over.
bool ParticleSystem::GrowOlder(Particle& particle) const {
    // Tested before the age goes up: with a lifetime of 24 a particle reaches age 24, and the next
    // call reports the end and changes nothing.
    if (fSettings.fLifetime > 0 && particle.fAge >= fSettings.fLifetime)
        return true;
    ++particle.fAge;
    particle.fChildFrame = SaturateToInt(particle.fChildFrame + int64_t{1});
    return false;
}

// The place changes by the old velocity, and only then does the velocity change. StepBackward
// undoes these in the opposite order. Velocity is per second, hence the division; fAcceleration is
// already per frame.
void ParticleSystem::Move(Particle& particle, float damping) const {
    particle.fPos += particle.fVelocity / fFps;
    if (damping > kEpsilon)
        particle.fVelocity -= particle.fVelocity * damping / fFps;
    particle.fVelocity += fAcceleration;
}

void ParticleSystem::Reset() {
    const QK_Matrix transform = LayerTransformAt(fLayer.FirstFrame());
    for (int index = 0; index < std::ssize(fParticles); ++index) {
        Particle& particle = fParticles[index] = {};
        // Frame 1 rather than 0, because a factor of 0 would cancel the particle's own seed and
        // launch them all alike.
        SeedLaunch(index, 1);
        Aim(particle);
        particle.fStartInterval = StartInterval(index);
        particle.fChildFrame = RandomChildFrame(0);
        particle.fPreview = index < fSettings.fPreviewParticles;
        particle.fLaunchTransform = transform;
        ChooseChild(particle);
    }
    // After the loop, since it swaps flags between particles that must all have been set up.
    if (fSettings.fEvenlySpaced)
        SpreadPreview();
    if (fSettings.fFullSpeedStart && fLayer.fRunningTrack.GetValue(0))
        RunAhead();
    fWasReset = true;
    fTimingOffset = fLayer.TotalTimingOffset();
}

// Gives a value from 1 to the lifetime, never 0, because the steps take a remainder by it. Evenly
// spaced, 100 particles with lifetime 24 go round 1 to 24 again and again; of 10 particles, index
// 3 gets 3 * 24 / 10 + 1 = 8.
int ParticleSystem::StartInterval(int index) {
    const int lifetime = fSettings.fLifetime;
    const int count = int(fParticles.size());
    if (lifetime <= 0)
        return 1;
    if (!fSettings.fEvenlySpaced)
        return fRandom.Next() % lifetime + 1;
    return (count > lifetime ? index % lifetime : int(int64_t{index} * lifetime / count)) + 1;
}

void ParticleSystem::SpreadPreview() {
    const int count = int(fParticles.size());
    const int shown = fSettings.fPreviewParticles;
    for (int index = 0; index < shown && shown < count; ++index) {
        const int spread = RoundToInt(float(index) * float(count) / float(shown)) % count;
        // Swapping keeps the number of shown particles. With 20 of 100 shown, index 4 passes its
        // flag to 20 * 1, that is place 20.
        std::swap(fParticles[index].fPreview, fParticles[spread].fPreview);
    }
}

/// Lives through one lifetime, in which every particle starts and none gets to its end.
void ParticleSystem::RunAhead() {
    const int frames = std::clamp(fSettings.fLifetime, 1, kLongestRun);
    for (Particle& particle : fParticles) {
        // With lifetime 24, a particle of interval 5 lives through frames 5 to 24, which is 20
        // steps.
        for (int frame = particle.fStartInterval; frame <= frames; ++frame) {
            particle.fActive = true;
            GrowOlder(particle);
            Move(particle, fSettings.fDamping);
        }
    }
}

void ParticleSystem::StepForward(int docFrame) {
    const int layerFrame = fLayer.DocToLayerFrame(docFrame);
    const bool emitting = fLayer.fRunningTrack.GetValue(layerFrame);
    const QK_Matrix transform = LayerTransformAt(docFrame);
    // On the first frame there is no earlier place to compare with, so the layer counts as still.
    const QK_Matrix before = docFrame <= fLayer.FirstFrame() ? transform : LayerTransformAt(docFrame - 1);
    const QK_Matrix inverse = transform.Inverse();

    const auto launch = [&](Particle& particle) {
        // The seed goes with the particle's present place in the vector, not with the particle.
        SeedLaunch(&particle - fParticles.data(), layerFrame);
        particle.fAge = 1;
        particle.fChildFrame = RandomChildFrame(1);
        Aim(particle);
        if (fSettings.fFreeFloating) {  // It takes half of the layer's own motion along.
            const QK_Vector2 start = particle.fPos.XY();
            // A layer that moves 0.1 in a frame at 24 frames a second gives 0.1 * 24 * 0.5 = 1.2.
            const QK_Vector2 motion = (transform.Transformed(start) - before.Transformed(start)) * (fFps * 0.5f);
            // Taking away the transformed origin removes the translation, so the motion is turned
            // and scaled as a direction.
            particle.fVelocity += inverse.Transformed(motion) - inverse.Transformed(QK_Vector2());
        }
        particle.fLaunchTransform = transform;
        ChooseChild(particle);
    };

    for (Particle& particle : fParticles) {
        if (!particle.fActive) {
            // An interval of 8 lets a waiting particle start at layer frames 8, 16, 24 and so on,
            // if the layer is emitting then.
            if (!emitting || layerFrame % particle.fStartInterval != 0)
                continue;
            particle.fAge = std::max(fSettings.fLifetime, 1);  // So one with a lifetime is launched at once.
            particle.fChildFrame = RandomChildFrame(1);
        }
        const bool spent = GrowOlder(particle);
        // When emission stops, living particles finish their lives and only spent ones go idle.
        // One without a lifetime is never spent, so it starts from what Reset gave it.
        particle.fActive = !spent || emitting;
        if (!particle.fActive)
            continue;
        if (spent)
            launch(particle);
        Move(particle, fSettings.fDamping);
        // Springs depend on the frame before, so a bone child is posed at every step to keep its
        // saved state up to date.
        if (particle.fChild && particle.fChild->IsBoneType())
            PoseChild(particle, 1);
    }
}

void ParticleSystem::StepBackward(size_t index, int docFrame) {
    Particle& particle = fParticles[index];
    const int layerFrame = fLayer.DocToLayerFrame(docFrame);
    if (!particle.fActive) {
        if (layerFrame % particle.fStartInterval != 0 || !fLayer.fRunningTrack.GetValue(layerFrame))
            return;
        particle.fActive = true;
        // Low enough to pass the age test below, which then builds the life that this particle is
        // entering from its end.
        particle.fAge = -1;
        particle.fChildFrame = RandomChildFrame(-1);
    }
    --particle.fChildFrame;
    if (particle.fAge-- <= 1 && fSettings.fLifetime > 0)
        ReturnToPreviousLife(index, docFrame);
    if (particle.fActive) {
        // Undoes Move: first the acceleration, then the place, with the velocity that had moved
        // it. Damping is not undone.
        particle.fVelocity -= fAcceleration;
        particle.fPos -= particle.fVelocity / fFps;
    }
}

/// Leaves the particle one step past the end of the life that ended at the frame.
void ParticleSystem::ReturnToPreviousLife(size_t index, int docFrame) {
    Particle& particle = fParticles[index];
    const int lifetime = fSettings.fLifetime;
    // With lifetime 24, a life that ends at frame 50 began at 27. The sum is done in 64 bits so
    // that extreme frames saturate.
    const int birth = SaturateToInt(int64_t{docFrame} - lifetime + 1);
    particle.fActive = fLayer.fRunningTrack.GetValue(fLayer.DocToLayerFrame(birth));
    if (!particle.fActive)
        return;
    // Start frame, aim and child are drawn in the same order as in a forward launch, so the seed
    // gives the same values.
    SeedLaunch(index, fLayer.DocToLayerFrame(birth));
    particle.fAge = lifetime;
    particle.fChildFrame = RandomChildFrame(lifetime);
    Aim(particle);
    particle.fLaunchTransform = LayerTransformAt(birth);
    // Makes lifetime + 1 moves, as StepBackward takes one back at once. It leaves damping out
    // because StepBackward does too.
    for (int step = std::min(lifetime, kLongestRun); step >= 0; --step)
        Move(particle, 0);
    ChooseChild(particle);
}

void ParticleSystem::SortByDistance() {
    const VexoDoc* doc = fLayer.Doc();
    const QK_Vector3 eye = doc ? doc->fCameraTrack.value : QK_Vector3(0, 0, kDefaultCameraDistance);
    const QK_Matrix transform = LayerTransformAt(fFrame);
    std::vector<float> distances;
    // Squared distances sort the same way and need no roots.
    for (const Particle& particle : fParticles)
        distances.push_back((transform.Transformed(particle.fPos) - eye).SquaredMag());
    SortFarthestFirst(fParticles, distances);
}

// The particle must have a child. The child's origin lands on the particle. A velocity along y
// gives no turn, and one along x gives atan2(-1, 0), a quarter turn clockwise that brings the y
// axis onto it.
QK_Matrix ParticleSystem::PlacementOf(const Particle& particle) const {
    const QK_Vector2 origin = particle.fChild->Origin();
    QK_Matrix placement;
    placement.Translate(particle.fPos.x, particle.fPos.y, particle.fPos.z);
    if (fSettings.fOrientation)
        placement.Rotate(Z_AXIS, std::atan2(-particle.fVelocity.x, particle.fVelocity.y));
    placement.Translate(-origin.x, -origin.y, 0);
    return placement;
}

// Particles can share a child, so the pose lasts only until the child is posed again. The skeleton
// is put on the previous frame and given that frame's springs before the child moves on to its own
// frame; the result is saved for the next call.
void ParticleSystem::PoseChild(Particle& particle, int firstFrame) const {
    VexoLayer& child = *particle.fChild;
    M_Skeleton* skeleton = child.Skeleton();
    if (skeleton && particle.fChildFrame > 0) {
        child.SetCurFrame(particle.fChildFrame - 1);
        if (particle.fDynamics && particle.fChildFrame > firstFrame)
            skeleton->RestoreDynamics(particle.fDynamics.get());
    }
    child.fParticleTransform = PlacementOf(particle);
    child.SetCurFrame(particle.fChildFrame);
    if (!skeleton)
        return;
    if (!particle.fDynamics)
        particle.fDynamics = std::make_unique<QK_MemStream>();
    skeleton->SaveDynamics(particle.fDynamics.get());
}
