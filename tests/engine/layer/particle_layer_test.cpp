/*
 * Drives a particle layer through a document's frames and compares the particles that are live at
 * the end of each walk. The particle state carries over from one frame change to the next, so the
 * frames visited, and their order, are part of what is tested. A fixed random seed makes two walks
 * comparable particle by particle. Other cases read the particles' settings directly, or render
 * the scene and count its inked pixels.
 */
#include "engine/layer/particle/particle_layer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/layer/particle/particle.h"
#include "engine/story/playback_timing.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/layer_scene.h"
#include "tests/gfx/support/test_images.h"

namespace {

// Keeps the particles' own order, so index i in two lists means the same particle only while the
// same ones are live. Callers therefore compare the sizes before they compare by index.
std::vector<QK_Vector3> LivePositions(const ParticleLayer& layer) {
    std::vector<QK_Vector3> positions;
    for (const Particle& particle : layer.Particles()) {
        if (particle.fActive)
            positions.push_back(particle.fPos);
    }
    return positions;
}

class ParticleLayerTest : public testing::Test {
protected:
    // Runs after the members below are built, so both children are already in the layer when the
    // settings are finalized.
    ParticleLayerTest() {
        fLayer.SetRandomSeed(7);
        fLayer.FinalizeSettings();
    }

    // Stops at each frame in turn but returns the positions at the last one only. The document
    // stays there, so a second call goes on from where the first ended.
    std::vector<QK_Vector3> After(std::initializer_list<int> frames) {
        for (const int frame : frames)
            fDoc.SetCurFrame(frame);
        return LivePositions(fLayer);
    }

    // The order of these members matters: each reference below is made from one above it, and
    // fFirst must be added before fSecond to be the first child.
    VectorScene fScene;
    VexoDoc& fDoc = fScene.fDoc;
    ParticleLayer& fLayer = fScene.AddLayer<ParticleLayer>();
    MeshLayer& fFirst = AddSquareLayer(fLayer, {}, 0.04f, kSceneRed);
    MeshLayer& fSecond = AddSquareLayer(fLayer, {}, 0.03f, kSceneBlue);
};

TEST_F(ParticleLayerTest, AFrameIsTheSameByAnyWayForwardAndAfterAReload) {
    fLayer.SetRandomStartTime(true);
    for (const int offset : {0, -10, 25}) {
        SCOPED_TRACE(offset);
        fLayer.SetTimingOffset(offset);
        const std::vector<QK_Vector3> direct = After({0, 40});
        EXPECT_EQ(direct.size(), 100u);
        // Stopping at 11 twice must not move the particles on. The match is exact here, while the
        // reloaded document below is allowed a small tolerance.
        EXPECT_EQ(After({0, 10, 11, 11, 40}), direct);

        const auto reloaded = Reloaded(fDoc);
        const std::vector<QK_Vector3> again = LivePositions(static_cast<ParticleLayer&>(*reloaded->Layer(0)));
        ASSERT_EQ(again.size(), direct.size());
        for (size_t i = 0; i < direct.size(); ++i)
            EXPECT_LT((again[i] - direct[i]).Mag(), 1e-4f);
    }
}

TEST(ParticlesOfAPage, AreTheSameWhenThePagesAreLaidEndToEndForPlaying) {
    // Playing puts the second page after the first, from frame 31 on: its particles start there, and not at frame 0.
    const std::unique_ptr<VexoDoc> doc = NewStory(2);
    PlixUtils::SetPageDuration(PlixUtils::GetPage(doc.get(), 0), 30);
    auto& layer = *NewLayer<ParticleLayer>(*doc, "Sparks", PlixUtils::GetPanel(PlixUtils::GetPage(doc.get(), 1), 0));
    NewBoxLayer(*doc, "Spark", 0.04f, 0.04f, &layer);
    layer.SetRandomSeed(7);
    doc->SetCurFrame(11);
    const std::vector<QK_Vector3> edited = LivePositions(layer);
    ASSERT_EQ(edited.size(), 100u);

    const PlaybackTiming timing(*doc);
    // Frame 11 of the second page lies at 31 + 11 = 42 while `timing` is in place.
    doc->SetCurFrame(42);
    const std::vector<QK_Vector3> played = LivePositions(layer);
    ASSERT_EQ(played.size(), edited.size());
    for (size_t i = 0; i < edited.size(); ++i)
        EXPECT_LT((played[i] - edited[i]).Mag(), 1e-5f) << i;
}

TEST_F(ParticleLayerTest, AStepBackUndoesAStepForward) {
    const std::vector<QK_Vector3> before = After({0, 40});
    const std::vector<QK_Vector3> after = After({41, 40});
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_LT((after[i] - before[i]).Mag(), 1e-4f) << i;
}

TEST_F(ParticleLayerTest, EmissionIsKeyedAndTheCountMayChangeAtAnyFrame) {
    fLayer.RunningTrack()->SetValue(50, false);
    EXPECT_EQ(After({0, 49}).size(), 100u);
    EXPECT_TRUE(After({74}).empty());
    // The preview count is held to the total: 500 asked for with 300 particles gives 300.
    fLayer.SetNumParticles(300, 500);
    EXPECT_EQ(fLayer.Settings().fPreviewParticles, 300);
    EXPECT_EQ(After({30}).size(), 300u);

    // Two billion still fits a 32-bit int, so the count itself can be read and Load has to refuse
    // it.
    TextStream stream("{ num_particles 2000000000 }");
    EXPECT_FALSE(fLayer.Load(&stream));
}

TEST_F(ParticleLayerTest, EvenSpacingSpreadsStartsAndPreview) {
    fLayer.SetNumParticles(10, 2);
    fLayer.SetEvenlySpaced(true);
    fLayer.FinalizeSettings();
    for (int i = 0; i < 10; ++i) {
        // Integer division rounds down: the ten starts are 1, 3, 5, 8, 10, 13, 15, 17, 20 and 22.
        // Two previews out of ten particles fall on 0 and 5.
        EXPECT_EQ(fLayer.Particles()[i].fStartInterval, i * 24 / 10 + 1);
        EXPECT_EQ(fLayer.Particles()[i].fPreview, i % 5 == 0);
    }
}

TEST_F(ParticleLayerTest, FreeParticlesStayBehindAndTheEditViewShowsFewer) {
    fLayer.fTranslation.SetValue(0, {-0.8f, -0.3f, 0});
    fLayer.fTranslation.SetValue(30, {0.8f, -0.3f, 0});
    After({0, 24});
    DumpImage(fScene.Render(), "particles");
    const int rendered = fScene.CountInked();
    DumpImage(fScene.Draw(fLayer, kDrawShapesOnly), "particles_drawn");
    EXPECT_GT(fScene.CountInked(), 100);
    EXPECT_LT(fScene.CountInked(), rendered / 2);

    fLayer.SetFreeFloating(false);
    fLayer.FinalizeSettings();
    fScene.Render();
    EXPECT_LT(fScene.CountInked(), rendered) << "they crowd together";

    fLayer.RemoveLayer(&fFirst, true);
    fLayer.RemoveLayer(&fSecond, true);
    fScene.Render();
    EXPECT_EQ(fScene.CountInked(), 0);
}

TEST_F(ParticleLayerTest, TheFirstChildCanBeTheSource) {
    AddDisc(fFirst, {0.3f, 0}, 0.25f, kSceneRed);
    fFirst.fTranslation.SetValue(0, {0, 0.5f, 0});
    fLayer.SetUseBaseLayerAsSource(true);
    fLayer.SetVelocity(0, 0);
    fLayer.SetAcceleration(0, 0);
    // With no velocity or acceleration, the particles are still where they started at frame 30.
    After({0, 30});
    DumpImage(fScene.Render(), "particles_source");
    for (const Particle& particle : fLayer.Particles()) {
        EXPECT_EQ(particle.fChild, &fSecond);
        // The disc's centre (0.3, 0) is raised by the layer's 0.5. The layer's own small square
        // reaches about 0.32 from that point, farther than the disc's radius of 0.25, hence the
        // bound of 0.33.
        EXPECT_LT((particle.fPos.XY() - QK_Vector2(0.3f, 0.5f)).Mag(), 0.33f);
    }
}

}  // namespace
