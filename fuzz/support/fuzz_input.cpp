/*
 * Gives fuzz targets files in one temporary folder, made on first use and shared by the whole run,
 * and aborts with a report when a check fails.
 */
#include "fuzz/support/fuzz_input.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/temp_dir.h"

namespace {

const TempDir& Scratch() {
    static const TempDir folder;
    return folder;
}

}  // namespace

std::string InputFile(std::string_view name, const uint8_t* data, size_t size) {
    return Scratch().Write(name, InputText(data, size));
}

std::string ScratchPath(std::string_view name) {
    return Scratch().Path(name);
}

void FuzzCheckFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, condition);
    std::abort();
}
