#pragma once

// The one place that includes the system's OpenGL headers. Keep it out of other headers.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glu.h>

#include "base/util/opened_libraries.h"

// OpenGL, GLU and the X libraries that they bring are opened on first use, so that a job that draws without a display
// does not load them; GLU alone, which tessellates for the software renderer too, brings no X library. Their functions
// are called through tables under their own names: a new one goes into a list below.

// clang-format off
#define PANELVIA_GL_FUNCTIONS(X)                                                                                       \
    X(glActiveTexture) X(glAlphaFunc) X(glBegin) X(glBindTexture) X(glBlendFunc) X(glClear) X(glClearColor)            \
    X(glClearStencil) X(glColor3f) X(glColor4f) X(glColor4ub) X(glColorMask) X(glDeleteTextures) X(glDisable)          \
    X(glDrawPixels) X(glEnable) X(glEnd) X(glFinish) X(glGenTextures) X(glGetDoublev) X(glGetFloatv)                   \
    X(glGetIntegerv) X(glGetString) X(glIsEnabled) X(glLineWidth) X(glLoadIdentity) X(glMatrixMode) X(glOrtho)         \
    X(glPixelStorei) X(glPixelZoom) X(glPolygonOffset) X(glPolygonStipple) X(glPopAttrib) X(glPushAttrib) X(glRectd)   \
    X(glRectf) X(glStencilFunc) X(glStencilMask) X(glStencilOp) X(glTexCoord2f) X(glTexEnvfv) X(glTexEnvi)             \
    X(glTexImage2D) X(glTexParameteri) X(glTexSubImage2D) X(glVertex2f) X(glVertex3f) X(glWindowPos2f)

#define PANELVIA_GLU_FUNCTIONS(X)                                                                                      \
    X(gluDeleteTess) X(gluNewTess) X(gluProject) X(gluTessBeginContour) X(gluTessBeginPolygon) X(gluTessCallback)      \
    X(gluTessEndContour) X(gluTessEndPolygon) X(gluTessNormal) X(gluTessProperty) X(gluTessVertex)
// clang-format on

struct GlFunctions {
    PANELVIA_GL_FUNCTIONS(PANELVIA_LIBRARY_FUNCTION)
};

struct GluFunctions {
    PANELVIA_GLU_FUNCTIONS(PANELVIA_LIBRARY_FUNCTION)
};

/// The functions of OpenGL and of GLU, opened on the first call. Where a library cannot be opened, the program stops
/// and says why on the standard error: it only calls them to draw.
const GlFunctions& Gl();
const GluFunctions& Glu();

// The loader names the functions itself.
#ifndef PANELVIA_GL_LOADER
#define glActiveTexture (Gl().glActiveTexture)
#define glAlphaFunc (Gl().glAlphaFunc)
#define glBegin (Gl().glBegin)
#define glBindTexture (Gl().glBindTexture)
#define glBlendFunc (Gl().glBlendFunc)
#define glClear (Gl().glClear)
#define glClearColor (Gl().glClearColor)
#define glClearStencil (Gl().glClearStencil)
#define glColor3f (Gl().glColor3f)
#define glColor4f (Gl().glColor4f)
#define glColor4ub (Gl().glColor4ub)
#define glColorMask (Gl().glColorMask)
#define glDeleteTextures (Gl().glDeleteTextures)
#define glDisable (Gl().glDisable)
#define glDrawPixels (Gl().glDrawPixels)
#define glEnable (Gl().glEnable)
#define glEnd (Gl().glEnd)
#define glFinish (Gl().glFinish)
#define glGenTextures (Gl().glGenTextures)
#define glGetDoublev (Gl().glGetDoublev)
#define glGetFloatv (Gl().glGetFloatv)
#define glGetIntegerv (Gl().glGetIntegerv)
#define glGetString (Gl().glGetString)
#define glIsEnabled (Gl().glIsEnabled)
#define glLineWidth (Gl().glLineWidth)
#define glLoadIdentity (Gl().glLoadIdentity)
#define glMatrixMode (Gl().glMatrixMode)
#define glOrtho (Gl().glOrtho)
#define glPixelStorei (Gl().glPixelStorei)
#define glPixelZoom (Gl().glPixelZoom)
#define glPolygonOffset (Gl().glPolygonOffset)
#define glPolygonStipple (Gl().glPolygonStipple)
#define glPopAttrib (Gl().glPopAttrib)
#define glPushAttrib (Gl().glPushAttrib)
#define glRectd (Gl().glRectd)
#define glRectf (Gl().glRectf)
#define glStencilFunc (Gl().glStencilFunc)
#define glStencilMask (Gl().glStencilMask)
#define glStencilOp (Gl().glStencilOp)
#define glTexCoord2f (Gl().glTexCoord2f)
#define glTexEnvfv (Gl().glTexEnvfv)
#define glTexEnvi (Gl().glTexEnvi)
#define glTexImage2D (Gl().glTexImage2D)
#define glTexParameteri (Gl().glTexParameteri)
#define glTexSubImage2D (Gl().glTexSubImage2D)
#define glVertex2f (Gl().glVertex2f)
#define glVertex3f (Gl().glVertex3f)
#define glWindowPos2f (Gl().glWindowPos2f)
#define gluDeleteTess (Glu().gluDeleteTess)
#define gluNewTess (Glu().gluNewTess)
#define gluProject (Glu().gluProject)
#define gluTessBeginContour (Glu().gluTessBeginContour)
#define gluTessBeginPolygon (Glu().gluTessBeginPolygon)
#define gluTessCallback (Glu().gluTessCallback)
#define gluTessEndContour (Glu().gluTessEndContour)
#define gluTessEndPolygon (Glu().gluTessEndPolygon)
#define gluTessNormal (Glu().gluTessNormal)
#define gluTessProperty (Glu().gluTessProperty)
#define gluTessVertex (Glu().gluTessVertex)
#endif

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
