#define PANELVIA_GL_LOADER
#include "gfx/gl/opengl.h"

namespace {

void FindGl(OpenedLibraries& libraries, GlFunctions& table, bool& found) {
    PANELVIA_GL_FUNCTIONS(PANELVIA_FIND_LIBRARY_FUNCTION)
}

void FindGlu(OpenedLibraries& libraries, GluFunctions& table, bool& found) {
    PANELVIA_GLU_FUNCTIONS(PANELVIA_FIND_LIBRARY_FUNCTION)
}

}  // namespace

const GlFunctions& Gl() {
    static const LibraryTable<GlFunctions> library({"libGL.so.1"}, FindGl, "OpenGL");
    return library.Get();
}

const GluFunctions& Glu() {
    static const LibraryTable<GluFunctions> library({"libGLU.so.1"}, FindGlu, "GLU");
    return library.Get();
}
