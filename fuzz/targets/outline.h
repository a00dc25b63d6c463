#pragma once

// The body of the targets for the importers of vector art.

#include "engine/mesh/m_mesh.h"
#include "engine/outline/outline_import.h"
#include "fuzz/support/fuzz_input.h"
#include "tests/engine/support/mesh_fixtures.h"

/// Imports the input as a file named `name`, into a document 400 pixels high; the mesh must be sound.
inline int ImportOutline(OutlineFormat format, const char* name, const uint8_t* data, size_t size) {
    constexpr int kDocHeight = 400;
    M_Mesh mesh;
    ImportOutlineFile(mesh, format, InputFile(name, data, size).c_str(), kDocHeight, {});
    FUZZ_CHECK(BrokenInvariant(mesh).empty());
    return 0;
}
