/*
 * Keeps the settings of the particles and decides which frames the particle system is taken
 * through. Evaluate is the single step that moves the running track, the system and the children
 * to a frame. SetCurFrame goes forward by calling it for the frames in between, since a state
 * builds on the one before, and goes back in a jump or by starting over. Changed settings take
 * effect through FinalizeSettings, which applies the limits and simulates again up to the frame
 * that was shown.
 */
#include "engine/layer/particle/particle_layer.h"

#include <algorithm>
#include <ctime>

#include "engine/document/vexo_doc.h"
#include "engine/io/file_version.h"
#include "engine/layer/group/spaced_keyword.h"
#include "engine/layer/particle/particle_system.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/story/plix_utils.h"

namespace {

using enum ChannelGroup::Flags;

constexpr ChannelGroup kGroups[] = {
    {CHANNEL_PARTICLE, "channel_particle", "/Animation/Channels/ParticlesOnOff=Particles On/Off",
     MemberChannel<&ParticleLayer::fRunningTrack>, kSeparatorAfter | kOnOff | kToggleOnClick}};

}  // namespace

ParticleLayer::ParticleLayer() : fSystem(std::make_unique<ParticleSystem>(*this)) {
    // The mask keeps the seed from being negative.
    fSettings.fSeed = int(std::clock() & INT_MAX);
    FinalizeSettings();
}

// Defined here because the header only declares ParticleSystem, and its unique_ptr needs the
// complete type to delete it.
ParticleLayer::~ParticleLayer() = default;

void ParticleLayer::SetNumParticles(int count, int preview) {
    fSettings.fNumParticles = std::clamp(count, 0, ParticleSettings::kMostParticles);
    // The preview can never exceed the count: if 10 is within the limit, a count of 10 with a
    // preview of 25 stores 10 and 10. The system is resized last, when both numbers are settled.
    fSettings.fPreviewParticles = std::min(preview, fSettings.fNumParticles);
    fSystem->Resize();
}

void ParticleLayer::GetNumParticles(int* count, int* preview) const {
    *count = fSettings.fNumParticles;
    *preview = fSettings.fPreviewParticles;
}

void ParticleLayer::SetDirection(float direction, float spread) {
    fSettings.fStartDirection = direction;
    fSettings.fStartSpread = spread;
}

void ParticleLayer::GetDirection(float* direction, float* spread) const {
    *direction = fSettings.fStartDirection;
    *spread = fSettings.fStartSpread;
}

void ParticleLayer::SetVelocity(float velocity, float spread) {
    fSettings.fVelocity = velocity;
    fSettings.fVelocitySpread = spread;
}

void ParticleLayer::GetVelocity(float* velocity, float* spread) const {
    *velocity = fSettings.fVelocity;
    *spread = fSettings.fVelocitySpread;
}

void ParticleLayer::SetAcceleration(float angle, float rate) {
    fSettings.fAccelAngle = angle;
    fSettings.fAccelRate = rate;
}

void ParticleLayer::GetAcceleration(float* angle, float* rate) const {
    *angle = fSettings.fAccelAngle;
    *rate = fSettings.fAccelRate;
}

void ParticleLayer::FinalizeSettings() {
    // Passing the stored counts through the setter brings values that were read from a file within
    // the limits.
    SetNumParticles(fSettings.fNumParticles, fSettings.fPreviewParticles);
    Resimulate();
}

void ParticleLayer::SetRandomSeed(int seed) {
    fSettings.fSeed = seed;
    Resimulate();
}

void ParticleLayer::Resimulate() {
    // Read before Evaluate moves the system away from it. SetCurFrame then runs forward again from
    // the first frame.
    const int shown = fSystem->Frame();
    const int first = FirstFrame();
    Evaluate(first);
    if (shown != first)
        SetCurFrame(shown);
}

int ParticleLayer::FirstFrame() const {
    // The timing that counts stops at a particle layer above, as the layer's own does.
    for (const VexoLayer* outer = fParent; outer && outer->LayerType() != LT_PARTICLE; outer = outer->Parent()) {
        // A page with a timing offset of -240 starts at document frame 240. The negation is done
        // in 64 bits because that of INT_MIN does not fit an int.
        if (PlixUtils::IsPage(outer))
            return SaturateToInt(-int64_t{outer->TimingOffset()});
    }
    return 0;
}

bool ParticleLayer::IsBaseValidSource() const {
    // Two children are required, so that one is left to serve as particle when the first is the
    // source. The count is tested before front(), which an empty group could not answer.
    const M_Mesh* mesh = fSettings.fUseBaseAsSource && CountLayers() >= 2 ? fLayers.front()->VectorMesh() : nullptr;
    return mesh && mesh->GetNumShapes() > 0 && mesh->GetShape(0)->fFillAllowed;
}

std::span<const Particle> ParticleLayer::Particles() const {
    return fSystem->Particles();
}

void ParticleLayer::ForgetChild(const VexoLayer& child) {
    fSystem->Forget(child);
}

void ParticleLayer::SetCurFrame(int docFrame) {
    // While a file is being read the children and settings are incomplete; FinishLoading simulates
    // once they are there.
    if (fLoading)
        return;
    const int first = FirstFrame();
    // Taken before any Evaluate below, which would change the system's frame.
    const bool backward = docFrame < fSystem->Frame();
    // As a particle itself, the layer is taken back for every copy, and has to look the same each time.
    const bool replays = backward && fParent && fParent->LayerType() == LT_PARTICLE;
    // A stale system or a replay starts over from the first frame, and the loop below then runs
    // forward to the frame wanted. Otherwise, on the way back to the layer's frame 1, the frame
    // before it is evaluated first, so that frame 1 is reached by a step forward.
    if (docFrame != first && (replays || fSystem->IsStale()))
        Evaluate(first);
    else if (docFrame != first && backward && DocToLayerFrame(docFrame) == 1)
        Evaluate(docFrame - 1);

    // The first frame starts afresh, so the frames before it cannot matter after it.
    const int64_t earliest =
        std::max<int64_t>(int64_t{docFrame} - ParticleSystem::kLongestRun, docFrame < first ? INT_MIN : first);
    // From frame 10 to 14 this evaluates 11, 12 and 13, and the call after it 14. Going back, the
    // loop does nothing. The 64-bit counter keeps the additions and subtractions from overflowing
    // at the ends of the int range.
    for (int64_t frame = std::max(fSystem->Frame() + int64_t{1}, earliest); frame < docFrame; ++frame)
        Evaluate(int(frame));
    Evaluate(docFrame);
}

void ParticleLayer::Evaluate(int docFrame) {
    fRunningTrack.SetCurFrame(DocToLayerFrame(docFrame));
    fSystem->MoveTo(docFrame);

    VexoLayer* edited = fDoc ? ChildHolding(fDoc->SelLayer()) : nullptr;
    // The base versions are called by name, since a plain SetCurFrame would come back to this
    // class and recurse.
    if (!edited)
        return GroupLayer::SetCurFrame(docFrame);
    // While a child is being edited, only the layer itself and that child are moved to the frame.
    VexoLayer::SetCurFrame(docFrame);
    if (edited->CurDocFrame() != docFrame)
        edited->SetCurFrame(docFrame);
}

ChannelGroups ParticleLayer::Groups() const {
    static const auto groups = InsertChannelGroups(kGroups, GroupLayer::Groups());
    return groups;
}

void ParticleLayer::AddOwnKeywords(KeywordTable& table) {
    const auto readCount = [this](QK_IoStream* stream) {
        int count = 0;
        // A count above the limit fails the read and leaves the setting alone; a negative one is
        // stored as 0.
        if (!stream->Read(&count) || count > ParticleSettings::kMostParticles)
            return false;
        fSettings.fNumParticles = std::max(count, 0);
        return true;
    };
    table.Heading("### particle layer values");
    table.Add("expanded", fExpanded);
    table.Add("num_particles", fSettings.fNumParticles);
    table.AddCustom("num_particles", readCount, nullptr);
    table.Add("preview_particles", fSettings.fPreviewParticles);
    table.Add("use_base_as_source", fSettings.fUseBaseAsSource).Since(gVersion9File + 1);
    table.Add("particle_lifetime", fSettings.fLifetime);
    table.Add("seed", fSettings.fSeed);
    table.Add("orient_particles", fSettings.fOrientation);
    table.Add("free_floating", fSettings.fFreeFloating);
    table.Add("evenly_spaced", fSettings.fEvenlySpaced);
    table.Add("random_start_time", fSettings.fRandomStartTime);
    table.Add("source_shape", fSettings.fSourceDimensions);
    table.Add("start_dir", fSettings.fStartDirection);
    table.Add("start_spread", fSettings.fStartSpread);
    table.Add("velocity", fSettings.fVelocity);
    table.Add("velocity_spread", fSettings.fVelocitySpread);
    table.Add("damping", fSettings.fDamping);
    table.Add("accel_angle", fSettings.fAccelAngle);
    table.Add("accel_rate", fSettings.fAccelRate);
    table.Add("start_full", fSettings.fFullSpeedStart);
    AddSpacedKeyword(table, "particle_activation", fRunningTrack);
}

void ParticleLayer::FinishLoading(QK_IoStream*) {
    FullDepthSort(nullptr);
    // Cleared before FinalizeSettings, whose way back to the shown frame goes through SetCurFrame,
    // which does nothing while loading.
    fLoading = false;
    FinalizeSettings();
}

/// The older format knows no source layer, and would make particles of it unless it is hidden.
void ParticleLayer::Save(QK_IoStream* stream) {
    // Only a visible source layer is hidden, so that showing it again afterwards cannot reveal one
    // that was hidden before.
    const bool hides = stream->Version() == gVersion9File && fSettings.fUseBaseAsSource && !fLayers.empty() &&
                       fLayers.front()->IsVisible();
    if (hides)
        fLayers.front()->SetVisible(false);
    GroupLayer::Save(stream);
    if (hides)
        fLayers.front()->SetVisible(true);
}
