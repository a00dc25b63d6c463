// An SVG file imported as vector art.

#include "fuzz/targets/outline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return ImportOutline(OutlineFormat::SVG, "input.svg", data, size);
}
