#define PANELVIA_GL_LOADER
#include "gfx/gl/opengl.h"

#include <cstdio>
#include <cstdlib>

namespace {

template <typename Table>
Table Load(const char* library, const char* what, void (*find)(OpenedLibraries&, Table&, bool&)) {
    OpenedLibraries libraries{library};
    Table table;
    bool found = libraries.Error().empty();
    if (found)
        find(libraries, table, found);
    if (!found) {
        std::fprintf(stderr, "%s could not be loaded: %s\n", what, libraries.Error().c_str());
        std::abort();
    }
    return table;
}

void FindGl(OpenedLibraries& libraries, GlFunctions& table, bool& found) {
    PANELVIA_GL_FUNCTIONS(PANELVIA_FIND_LIBRARY_FUNCTION)
}

void FindGlu(OpenedLibraries& libraries, GluFunctions& table, bool& found) {
    PANELVIA_GLU_FUNCTIONS(PANELVIA_FIND_LIBRARY_FUNCTION)
}

}  // namespace

const GlFunctions& Gl() {
    static const GlFunctions functions = Load<GlFunctions>("libGL.so.1", "OpenGL", FindGl);
    return functions;
}

const GluFunctions& Glu() {
    static const GluFunctions functions = Load<GluFunctions>("libGLU.so.1", "GLU", FindGlu);
    return functions;
}
