// The materials of a Wavefront MTL file, appended to a 3D mesh.

#include "engine/mesh3d/m_mesh3d.h"
#include "fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    M_Mesh3D mesh;
    mesh.ImportOBJMaterials(InputFile("input.mtl", data, size).c_str());
    return 0;
}
