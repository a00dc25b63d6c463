// An Illustrator file imported as vector art.

#include "fuzz/targets/outline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return ImportOutline(OutlineFormat::Illustrator, "input.ai", data, size);
}
