// A zip archive through the plain reading functions, as extraction reads it: every item by random access, and the
// whole archive again from the front. No passphrase is given, so an encrypted item is refused as it would be for a
// user without one; `zip_password` reads such items with theirs.

#include <algorithm>

#include "fuzz/support/zip_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = InputFile("input.zip", data, size);
    // What one archive may unpack to, by the default limits of the reading functions.
    const int64_t allowed = std::max<int64_t>(int64_t(100) << 20, int64_t(1000) * int64_t(size));
    FUZZ_CHECK(zip_fuzz::ReadEveryItem(path, nullptr) <= allowed);
    zip_fuzz::WalkFromTheFront(path, "");
    return 0;
}
