#pragma once

// The one place that includes the system's OpenGL headers. Keep it out of other headers.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glu.h>

/// With these OpenGL reads and writes our 32-bit pixels, the bytes alpha, red, green, blue, without conversion.
constexpr GLenum kGLPixelFormat = GL_BGRA;
constexpr GLenum kGLPixelType = GL_UNSIGNED_INT_8_8_8_8;

/// Tells OpenGL, for a scope, how far apart the rows of the 32-bit pixels that it is given lie.
class ScopedRowLength {
public:
    explicit ScopedRowLength(int rowBytes) { glPixelStorei(GL_UNPACK_ROW_LENGTH, rowBytes / 4); }
    ~ScopedRowLength() { glPixelStorei(GL_UNPACK_ROW_LENGTH, 0); }
    ScopedRowLength(const ScopedRowLength&) = delete;
    ScopedRowLength& operator=(const ScopedRowLength&) = delete;
};
