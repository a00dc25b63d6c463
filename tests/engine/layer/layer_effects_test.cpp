/*
 * Renders a plain square through RenderLayer with one effect at a time and compares a chosen pixel
 * with a colour worked out beforehand. Scene holds the document, layer, style and options
 * together, and its Render draws frame 10 onto white paper. Each effect is rendered twice, with
 * the layer reporting the pixels it touched and then without, and both images must match byte for
 * byte. A last test feeds the effects enormous sizes.
 */
#include <gtest/gtest.h>

#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/layer_rendering.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/base/vexo_render_style.h"
#include "gfx/image/qk_image_ops.h"
#include "tests/gfx/support/test_images.h"

namespace {

constexpr int kSide = 200;
constexpr rgb_color kPaper{255, 255, 255, 255};
constexpr rgb_color kInk{200, 40, 40, 255};

/// A square that covers pixels 60 to 139 of the frame.
class SquareLayer : public VexoLayer {
public:
    int CountRenderPasses() override { return 1; }
    bool ReportsTouchedPixels() const override { return fReports; }

    void RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image*, int,
                  VexoRenderOptions*) override {
        // Draws straight into the target with its own graphics, so the caller's transform has to
        // be taken over before the layer's own is added.
        XGraphics own;
        own.AttachToImage(target);
        own.BeginDraw();
        own.SetIdentityMatrix();
        own.ApplyMatrix(g->CurrentTransform());
        ApplyLayerTransform(doc, &own);
        own.EnableExternalRaster(true);
        own.SetColor(kInk);
        // The frame is 200 pixels for 2 units, so 0.4 is 40 pixels either side of the centre at
        // 100.
        const QK_Vector2 corners[] = {{-0.4f, -0.4f}, {0.4f, -0.4f}, {0.4f, 0.4f}, {-0.4f, 0.4f}};
        own.BeginShape();
        for (int i = 0; i < 4; ++i)
            own.AddLine(corners[i], corners[(i + 1) % 4]);
        own.EndShape();
        if (const auto touched = own.TouchedRect(); touched && fReports)
            LayerImage::Touch(target, *touched);
    }

    // Switches both the claim in ReportsTouchedPixels and the Touch call, which must agree.
    bool fReports = true;
};

struct Scene {
    Scene() {
        doc.SetShape(kSide, kSide);
        auto owned = std::make_unique<SquareLayer>();
        // The document takes ownership below; this plain pointer stays valid because moving the
        // unique_ptr does not move the layer.
        layer = owned.get();
        layer->SetDoc(&doc);
        doc.AddLayer(std::move(owned));
        options.fRenderStyle = &style;
    }

    QK_BaseImage Render() {
        doc.SetCurFrame(10, false);
        QK_BaseImage frame(kSide, kSide);
        frame.Clear(kPaper);
        XGraphics g;
        g.AttachToImage(frame);
        g.SetViewMode(VIEW_MODE_VECTOR);
        g.BeginDraw();
        RenderLayer(*layer, {&doc, &g, frame, nullptr, &options});
        return frame;
    }

    VexoDoc doc;
    SquareLayer* layer;
    VexoRenderStyle style;
    VexoRenderOptions options;
};

struct EffectCase {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture. The scene is passed too because
    // some effects need the document's camera or the render style.
    void (*setUp)(Scene& scene, VexoLayer& layer);
    QK_Point at;
    rgb_color expected;
    int tolerance = 2;
};

// Expected colours follow from ink over paper. Half opacity gives (200 + 255) / 2 = 227, and
// difference gives 255 - 200 = 55. The blur is sampled on the square's edge, where about half the
// ink remains, with a wider tolerance.
const EffectCase kEffects[] = {
    {"opacity", [](Scene&, VexoLayer& l) { l.fAlpha.SetValue(0, 0.5f); }, {100, 100}, {227, 147, 147}},
    {"difference", [](Scene&, VexoLayer& l) { l.SetBlendingMode(BM_DIFFERENCE); }, {100, 100}, {55, 215, 215}},
    {"tint", [](Scene&, VexoLayer& l) { l.fLayerColorOn.SetValue(0, true); }, {100, 100}, {177, 218, 239}},
    {"blur", [](Scene&, VexoLayer& l) { l.fBlur.SetValue(0, 0.03f); }, {60, 100}, {227, 147, 147}, 14},
    {"outline",
     [](Scene&, VexoLayer& l) {
         // Pixel 56 is outside the square, which starts at 60, so the black there comes from the
         // outline.
         l.fLayerOutline.SetValue(0, true);
         l.fOutlineWidth.SetValue(0, 0.03f);
     },
     {56, 100},
     {0, 0, 0}},
    {"shadow",
     [](Scene&, VexoLayer& l) {
         // Pixel 150 is past the square's last pixel, 139. Half-strength black over white leaves
         // 127.
         l.fLayerShadow.SetValue(0, true);
         l.fShadowOffset.SetValue(0, 0.15f);
     },
     {150, 150},
     {127, 127, 127}},
    {"shading",
     [](Scene&, VexoLayer& l) {
         // This pixel lies inside the square near a corner, where the shading halves the ink from
         // 200 to 100.
         l.fLayerShading.SetValue(0, true);
         l.fShadingOffset.SetValue(0, 0.15f);
     },
     {135, 135},
     {100, 20, 20}},
    {"threshold",
     [](Scene&, VexoLayer& l) {
         // Blurring leaves a corner with roughly a quarter of its coverage, below the threshold of
         // 0.5, so the corner pixel turns back to paper.
         l.fBlur.SetValue(0, 0.05f);
         l.fThreshold.SetValue(0, 0.5f);
     },
     {61, 61},
     {255, 255, 255}},
    {"perspective shadow",
     [](Scene& scene, VexoLayer& l) {
         // The camera is moved and tilted here, so the square no longer covers pixels 60 to 139.
         scene.doc.fCameraTrack.SetValue(0, {0, 2, 3});
         scene.doc.fCameraPanTilt.SetValue(0, {-0.55f, 0});
         l.SetOrigin({0, -0.4f});
         l.fPerspectiveShadow.SetValue(0, true);
         l.fPerspectiveShear.SetValue(0, 1);
     },
     {160, 118},
     {127, 127, 127}},
    {"motion blur under a timing offset",
     [](Scene&, VexoLayer& l) {
         // Document frame 10 is layer frame 110, just after the move that ends at 109. The faint
         // ink at pixel 30 comes from earlier samples; looking them up without the offset would
         // miss these keys.
         l.SetTimingOffset(100);
         l.fTranslation.SetValue(108, {-0.5f, 0, 0});
         l.fTranslation.SetValue(109, {0, 0, 0});
         l.fMotionBlur.SetValue(0, true);
     },
     {30, 100},
     {249, 233, 233}},
    {"heavy outline",
     [](Scene& scene, VexoLayer&) { scene.style.fLayerStyle = RS_LAYER_HEAVY_OUTLINE; },
     {58, 100},
     {0, 0, 0}},
};

TEST(LayerEffects, EachShowsAndNoneDependsOnHowMuchOfTheImageIsWorkedOn) {
    for (const EffectCase& effect : kEffects) {
        SCOPED_TRACE(effect.name);
        Scene scene;
        effect.setUp(scene, *scene.layer);
        const QK_BaseImage frame = scene.Render();
        DumpImage(frame, (std::string("layer ") + effect.name).c_str());
        const Pixel32 pixel = frame.Row32(effect.at.y)[effect.at.x];
        EXPECT_NEAR(pixel.r, effect.expected.r, effect.tolerance);
        EXPECT_NEAR(pixel.g, effect.expected.g, effect.tolerance);
        // Effects that sample other frames must put the document back on frame 10.
        EXPECT_EQ(scene.doc.CurFrame(), 10);

        scene.layer->fReports = false;
        const QK_BaseImage whole = scene.Render();
        // RowPtr(kSide) is one row past the last and serves as the end of the range.
        EXPECT_TRUE(std::equal(frame.Bits(), frame.RowPtr(kSide), whole.Bits()));
        EXPECT_TRUE(QK_ImageOps::IsImageTransparent(LayerImage(kSide, kSide))) << "the pool's images stay clean";
    }
}

TEST(LayerEffects, AbsurdSettingsEndPromptly) {
    Scene scene;
    VexoLayer& layer = *scene.layer;
    for (AnimBool* on : {&layer.fMotionBlur, &layer.fLayerShadow, &layer.fLayerShading, &layer.fLayerOutline})
        on->SetValue(0, true);
    // Values this large do not fit an int, so sizes and frame counts must be limited before they
    // are converted or looped over. Getting back from Render is the main check; the corner must
    // also stay opaque.
    for (const float size : {-1e30f, 1e30f}) {
        for (AnimVal* channel : {&layer.fMotionBlurFrames, &layer.fMotionBlurSkip, &layer.fShadowOffset,
                                 &layer.fShadowBlur, &layer.fShadingContraction, &layer.fOutlineWidth, &layer.fBlur})
            channel->SetValue(0, size);
        EXPECT_EQ(scene.Render().Row32(0)[0].a, 255);
    }
}

}  // namespace
