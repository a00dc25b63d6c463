// A Wavefront OBJ file imported as a 3D mesh.

#include "fuzz/targets/mesh3d_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // As a model read on its own: no story's folder to look for its pictures from.
    return ImportAndReload([](M_Mesh3D& mesh, const char* path) { return mesh.ImportOBJ(path); }, "input.obj", data,
                           size);
}
