// An OFF file imported as a 3D mesh.

#include "fuzz/targets/mesh3d_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return ImportAndReload(&M_Mesh3D::ImportOFF, "input.off", data, size);
}
