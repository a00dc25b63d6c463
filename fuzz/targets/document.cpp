// A document: opened, a frame drawn, saved and opened again. What was saved must open.

#include "fuzz/targets/document_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return InitializeDocumentReading();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return ReadDocumentInput("input.plix", data, size);
}
