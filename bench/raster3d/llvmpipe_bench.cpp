#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <GL/gl.h>

#include "bench/raster3d/span_scene.h"
#include "raster3d/pb_span_families.h"
#include "tests/gfx/support/egl_offscreen.h"

namespace {

// The same 512 spans of 512 pixels with depth, drawn by Mesa's software rasterizer: a context with no surface,
// drawing into a framebuffer object of 32-bit colour and depth, timed by the processor time of the whole process.
// The driver reads its thread count once, when it is first loaded: a bench before this one (the context benches'
// peer) may have started it with a drawing thread of its own, whose work the calling thread's time would leave out.
// Skipped where it is missing.

class SoftwareGL {
public:
    static SoftwareGL& Get() {
        static SoftwareGL gl;
        return gl;
    }
    bool Ready() const { return mReady; }

    /// Clears, then draws the quad that covers the target; returns the process's processor seconds of the drawing
    /// alone, on whichever of the driver's threads it ran.
    template <class Quad>
    double TimedDraw(Quad&& quad) {
        glClearColor(0.25f, 0.5f, 0.125f, 0);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
        const double start = ProcessSeconds();
        quad();
        glFinish();
        return ProcessSeconds() - start;
    }
    uint32_t CentrePixel() const {
        uint8_t rgba[4] = {};
        glReadPixels(SpanScene::kSize / 2, SpanScene::kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
    }
    void Texture(bool linear) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, mTexture);
        const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }

private:
    SoftwareGL() {
        // No threads of its own, so that it draws on the calling thread as our spans do; and the software
        // rasterizer whatever devices there are.
        setenv("LP_NUM_THREADS", "0", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        mTarget = std::make_unique<EglOffscreen>(SpanScene::kSize, SpanScene::kSize);
        if (!mTarget->IsValid())
            return;
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (!renderer || !std::strstr(renderer, "llvmpipe"))
            return;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glShadeModel(GL_SMOOTH);
        std::vector<uint8_t> texels(size_t(SpanScene::kTexture) * SpanScene::kTexture * 4);
        std::mt19937 rng(27);
        for (uint8_t& b : texels)
            b = uint8_t(rng());
        glGenTextures(1, &mTexture);
        glBindTexture(GL_TEXTURE_2D, mTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SpanScene::kTexture, SpanScene::kTexture, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        mReady = true;
    }

    std::unique_ptr<EglOffscreen> mTarget;
    GLuint mTexture = 0;
    bool mReady = false;
};

/// A corner of the quad: clip-space position before the division by w, colour and texture coordinates.
struct Corner {
    float x, y, z, w;
    float r, g, b;
    float s, t;
};

void DrawQuad(const Corner (&corners)[4]) {
    glBegin(GL_TRIANGLE_FAN);
    for (const Corner& c : corners) {
        glColor3f(c.r, c.g, c.b);
        glTexCoord2f(c.s, c.t);
        glVertex4f(c.x * c.w, c.y * c.w, c.z * c.w, c.w);
    }
    glEnd();
}

/// The scene's planes at a corner of the bucket, as GL draws them: colour in 0..1, texture coordinates in whole
/// textures, and w the perspective depth where `perspective`.
Corner At(float x, float y, bool perspective) {
    const float size = SpanScene::kSize, texture = SpanScene::kTexture;
    const float q = perspective ? 1 + 0.0015f * x + 0.0008f * y : 1;
    const float u = perspective ? (0.0035f * x + 0.0008f * y) / q * 256 : (0.6875f * x + 0.09375f * y);
    const float v = perspective ? (-0.0007f * x + 0.0035f * y) / q * 256 : (-0.09375f * x + 0.6875f * y);
    return {x / size * 2 - 1,
            y / size * 2 - 1,
            0.5f - 0.25f * (x + y) / (2 * size),
            q,
            (20 + 200 * x / size) / 255,
            (200 - 150 * x / size) / 255,
            (50 + 150 * y / size) / 255,
            u / texture,
            v / texture};
}

void AgainstSoftwareGL(benchmark::State& state, EPB_Sampler sampler, uint32_t word, bool perspective, bool linear) {
    SoftwareGL& gl = SoftwareGL::Get();
    if (!gl.Ready()) {
        state.SkipWithError("no software OpenGL through EGL here");
        return;
    }
    SpanScene scene(32, 256);
    CPB_ScannerTexture& scanner = scene.Scanner();
    scanner.mDrawFlags = 14;
    const PB_SpanProc proc = PB_SelectFamilySpan(scanner, sampler, word);
    const float size = SpanScene::kSize;
    const Corner corners[4] = {At(0, 0, perspective), At(size, 0, perspective), At(size, size, perspective),
                               At(0, size, perspective)};
    const bool textured = word != kPB_GouraudWord;
    if (textured)
        gl.Texture(linear);
    else
        glDisable(GL_TEXTURE_2D);
    gl.TimedDraw([&] { DrawQuad(corners); });
    scene.Draw(proc);
    if (gl.CentrePixel() == 0x408020 || scene.Pixel32(256, 256) == 0x10208040) {
        state.SkipWithError("a quad was not drawn");
        return;
    }
    ReportRatioInRounds(
        state, [&] { return scene.TimedDraw(proc); }, [&] { return gl.TimedDraw([&] { DrawQuad(corners); }); });
    state.counters["mpixels_per_s"] = double(SpanScene::kSize) * SpanScene::kSize / state.counters["subject_ms"] / 1e3;
}

}  // namespace

// Our spans over the software OpenGL's: a ratio below 1 is faster.
BENCHMARK_CAPTURE(AgainstSoftwareGL, GouraudWithDepth, EPB_Sampler::kPoint, kPB_GouraudWord, false, false)
    ->Iterations(16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AgainstSoftwareGL, AffinePoint, EPB_Sampler::kPoint, kPB_Texel32Word, false, false)
    ->Iterations(16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AgainstSoftwareGL, PerspectivePoint, EPB_Sampler::kPoint, kPB_Texel32PerspWord, true, false)
    ->Iterations(16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AgainstSoftwareGL, PerspectiveBilinear, EPB_Sampler::kBilerp, kPB_Texel32PerspWord, true, true)
    ->Iterations(16)
    ->Unit(benchmark::kMillisecond);
