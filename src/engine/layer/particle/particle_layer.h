#pragma once

#include "engine/layer/group/group_layer.h"
#include "engine/layer/particle/particle_settings.h"

class ParticleSystem;
struct LayerDrawCall;
struct Particle;

/// A group that shows many moving copies of its children. Going forward, a frame's particles depend only on the
/// settings and the seed; going backward is quick, and only close.
class ParticleLayer : public GroupLayer {
public:
    ParticleLayer();
    ~ParticleLayer() override;

    int LayerType() const override { return LT_PARTICLE; }

    // The setters only store. Follow them with FinalizeSettings.

    const ParticleSettings& Settings() const { return fSettings; }
    /// Simulates again from the first frame.
    void FinalizeSettings();
    /// Does so by itself, but keeps the particles' own seeds.
    void SetRandomSeed(int seed);

    void SetNumParticles(int count, int preview);
    void GetNumParticles(int* count, int* preview) const;
    void SetUseBaseLayerAsSource(bool on) { fSettings.fUseBaseAsSource = on; }
    bool UseBaseLayerAsSource() const { return fSettings.fUseBaseAsSource; }
    void SetLifetime(int frames) { fSettings.fLifetime = frames; }
    int Lifetime() const { return fSettings.fLifetime; }
    void SetOrientation(bool on) { fSettings.fOrientation = on; }
    bool Orientation() const { return fSettings.fOrientation; }
    void SetFreeFloating(bool on) { fSettings.fFreeFloating = on; }
    bool FreeFloating() const { return fSettings.fFreeFloating; }
    void SetEvenlySpaced(bool on) { fSettings.fEvenlySpaced = on; }
    bool EvenlySpaced() const { return fSettings.fEvenlySpaced; }
    void SetRandomStartTime(bool on) { fSettings.fRandomStartTime = on; }
    bool RandomStartTime() const { return fSettings.fRandomStartTime; }
    void SetSourceDimensions(const QK_Vector3& size) { fSettings.fSourceDimensions = size; }
    QK_Vector3 SourceDimensions() const { return fSettings.fSourceDimensions; }
    void SetDirection(float direction, float spread);
    void GetDirection(float* direction, float* spread) const;
    void SetVelocity(float velocity, float spread);
    void GetVelocity(float* velocity, float* spread) const;
    void SetDamping(float damping) { fSettings.fDamping = damping; }
    float Damping() const { return fSettings.fDamping; }
    void SetAcceleration(float angle, float rate);
    void GetAcceleration(float* angle, float* rate) const;
    void SetFullSpeedStart(bool on) { fSettings.fFullSpeedStart = on; }
    bool FullSpeedStart() const { return fSettings.fFullSpeedStart; }
    AnimBool* RunningTrack() { return &fRunningTrack; }

    /// Whether particles do start in the first child, which is then no particle itself.
    bool IsBaseValidSource() const;
    /// In drawing order; see particle.h.
    std::span<const Particle> Particles() const;
    /// The document frame at which the particles start afresh: 0, or, while a story's pages are laid end to end for
    /// playing, the first frame of the layer's page. So a page shows the same particles however it is played.
    int FirstFrame() const;

    // As a layer

    void SetCurFrame(int docFrame) override;
    int AnimDuration() override { return VexoLayer::AnimDuration(); }
    ChannelGroups Groups() const override;
    void DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* target, VexoLayerDrawMode* mode, VexoLayer* current,
                VexoDrawStatus* status, VexoRenderOptions* options) override;
    int CountRenderPasses() override { return 1; }
    void RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* scratch, int pass,
                  VexoRenderOptions* options) override;
    using GroupLayer::Save;
    void Save(QK_IoStream* stream) override;

    AnimBool fRunningTrack{true};  ///< Emission, on or off.

protected:
    void ForgetChild(const VexoLayer& child) override;
    void AddOwnKeywords(KeywordTable& table) override;
    void FinishLoading(QK_IoStream* stream) override;

private:
    void Resimulate();
    void Evaluate(int docFrame);
    void DrawSource(const LayerDrawCall& call);
    void DrawSourceCurves(const LayerDrawCall& call);
    void DrawParticles(const LayerDrawCall& call);

    ParticleSettings fSettings;
    const std::unique_ptr<ParticleSystem> fSystem;
};
