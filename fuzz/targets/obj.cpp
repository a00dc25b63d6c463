// A Wavefront OBJ file imported as a 3D mesh, which is then saved and read back as a document saves and reads it.

#include "engine/mesh3d/m_mesh3d.h"
#include "fuzz/support/fuzz_input.h"
#include "tests/engine/support/text_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    M_Mesh3D mesh;
    if (!mesh.ImportOBJ(InputFile("input.obj", data, size).c_str()))
        return 0;
    TextStream saved;
    mesh.Save(&saved, true, nullptr);
    TextStream stream(saved.Contents());
    M_Mesh3D again;
    FUZZ_CHECK(again.Load(&stream, nullptr));
    FUZZ_CHECK(again.CountFaces() == mesh.CountFaces() && again.CountPoints() == mesh.CountPoints());
    return 0;
}
