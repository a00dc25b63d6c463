// An Illustrator file imported as vector art, which must leave a sound mesh.

#include "engine/mesh/m_mesh.h"
#include "engine/outline/outline_import.h"
#include "fuzz/support/fuzz_input.h"
#include "tests/engine/support/mesh_fixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr int kDocHeight = 400;
    M_Mesh mesh;
    ImportOutlineFile(mesh, OutlineFormat::Illustrator, InputFile("input.ai", data, size).c_str(), kDocHeight, {});
    FUZZ_CHECK(BrokenInvariant(mesh).empty());
    return 0;
}
