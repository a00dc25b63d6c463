/*
 * Projects a point through the current context's matrices and viewport, read anew on each call,
 * and snaps the result to 64ths of a pixel.
 */
#include "gfx/gl/window_position.h"

#include "gfx/gl/opengl.h"

QK_Vector2 WindowPosition(QK_Vector2 point) {
    GLdouble model[16] = {};
    GLdouble projection[16] = {};
    GLint viewport[4] = {};
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);

    GLdouble x = 0;
    GLdouble y = 0;
    GLdouble z = 0;
    gluProject(point.x, point.y, 0, model, projection, viewport, &x, &y, &z);
    // The matrices hold floats. Rounding their error away keeps whole positions and scales whole.
    constexpr double kStepsPerPixel = 64;
    // 99.99999 × 64 is 6399.99936, which rounds to 6400 and gives 100, while 10.25 is exactly 656
    // steps and stays.
    const auto snapped = [](double value) {
        return static_cast<float>(std::round(value * kStepsPerPixel) / kStepsPerPixel);
    };
    return {snapped(x), snapped(y)};
}
