#include "tests/raster3d/support/gl_peer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#include "tests/gfx/support/egl_offscreen.h"

namespace {

class EglPeer final : public GlPeer {
public:
    EglPeer(int width, int height) : fTarget(width, height) {}

    bool Open() {
        if (!fTarget.IsValid())
            return false;
        // Pixels as the context has them: x right, y down, depth 0 (near) to 1 (far) from the points' z.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, fTarget.Width(), fTarget.Height(), 0, 0, -1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnableClientState(GL_VERTEX_ARRAY);
        return glGetError() == GL_NO_ERROR;
    }

    void Draw(const std::vector<CPB_Point3d>& points, const std::vector<CPB_Point3d>* normals,
              const std::vector<CPB_Point3d>* colours, CPB_Point3d lightDirection, bool smooth) override {
        glClearColor(191.0f / 255, 191.0f / 255, 191.0f / 255, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
        glVertexPointer(3, GL_FLOAT, 0, points.data());
        if (normals) {
            glEnable(GL_LIGHTING);
            glEnable(GL_LIGHT0);
            const GLfloat direction[4] = {lightDirection.x, lightDirection.y, lightDirection.z, 0};
            glLightfv(GL_LIGHT0, GL_POSITION, direction);
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, 0, normals->data());
        } else {
            glDisable(GL_LIGHTING);
            glDisableClientState(GL_NORMAL_ARRAY);
        }
        if (colours && !normals) {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(3, GL_FLOAT, 0, colours->data());
        } else {
            glDisableClientState(GL_COLOR_ARRAY);
            glColor3f(0.9f, 0.6f, 0.3f);
        }
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(points.size()));
        glFinish();
    }

    void UsePerspective(float focal, float nearPlane) override {
        const float w = float(fTarget.Width()), h = float(fTarget.Height());
        // Column by column, what x, y, z and 1 give to clip x, y, z and w: y is down on the screen and up in GL,
        // and clip z = z - 2 near over clip w = z makes the window's depth 1 - near / z.
        // clang-format off
        const GLfloat projection[16] = {
            2 * focal / w, 0,              0,              0,  // x
            0,             -2 * focal / h, 0,              0,  // y
            0,             0,              1,              1,  // z
            0,             0,              -2 * nearPlane, 0,  // 1
        };
        // clang-format on
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection);
        glMatrixMode(GL_MODELVIEW);
    }

    std::vector<uint32_t> Pixels() override {
        const int width = fTarget.Width(), height = fTarget.Height();
        std::vector<uint32_t> rgba(size_t(width) * size_t(height));
        glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint32_t> rows(rgba.size());
        for (int y = 0; y < height; ++y)
            std::copy_n(rgba.data() + ptrdiff_t{height - 1 - y} * width, width, rows.data() + ptrdiff_t{y} * width);
        return rows;
    }

private:
    EglOffscreen fTarget;
};

}  // namespace

std::unique_ptr<GlPeer> GlPeer::Make(int width, int height) {
    // One thread, as the context has; set before the driver is first loaded.
    setenv("LP_NUM_THREADS", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    auto peer = std::make_unique<EglPeer>(width, height);
    return peer->Open() ? std::move(peer) : nullptr;
}
