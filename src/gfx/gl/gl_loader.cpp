/*
 * Gives access to the OpenGL and GLU tables; defined before the include, this keeps the listed
 * names unredirected.
 */
#define PANELVIA_GL_LOADER
#include "gfx/gl/opengl.h"

PANELVIA_LIBRARY_TABLE(GlTable, GlFunctions, PANELVIA_GL_FUNCTIONS, "OpenGL", "libGL.so.1")
PANELVIA_LIBRARY_TABLE(GluTable, GluFunctions, PANELVIA_GLU_FUNCTIONS, "GLU", "libGLU.so.1")

const GlFunctions& Gl() {
    return GlTable().Get();
}

const GluFunctions& Glu() {
    return GluTable().Get();
}
