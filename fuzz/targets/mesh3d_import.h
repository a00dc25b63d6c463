#pragma once

// The body of the targets for the importers of 3D meshes.

#include <functional>

#include "engine/mesh3d/m_mesh3d.h"
#include "fuzz/support/fuzz_input.h"
#include "tests/engine/support/text_stream.h"

/// Imports the input as a file named `name`, then saves the mesh and reads it back as a document saves and reads it.
/// `import` is called with the mesh and the file's path.
template <class Import>
int ImportAndReload(Import import, const char* name, const uint8_t* data, size_t size) {
    M_Mesh3D mesh;
    if (!std::invoke(import, mesh, InputFile(name, data, size).c_str()))
        return 0;
    TextStream saved;
    mesh.Save(&saved, true, nullptr);
    TextStream stream(saved.Contents());
    M_Mesh3D again;
    FUZZ_CHECK(again.Load(&stream, nullptr));
    FUZZ_CHECK(again.CountFaces() == mesh.CountFaces() && again.CountPoints() == mesh.CountPoints());
    return 0;
}
