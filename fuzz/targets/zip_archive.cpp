// A zip archive through the plain reading functions, as extraction reads it: every item by random access, and the
// whole archive again from the front. Encrypted items are passed over: deriving their keys is slow under the
// sanitizers, and `zip_password` reads them.

#include <algorithm>

#include "fuzz/support/zip_reading.h"

namespace {

// Which of the archive's items, in the order of its directory, are encrypted; empty when it cannot be listed.
std::vector<bool> EncryptedItems(const std::string& path) {
    std::vector<bool> encrypted;
    fs::file in(path, fs::file::kRead);
    zip::reader reader(in, false, false);
    reader.begin();
    while (generic::element* e = reader.next()) {
        if (e->as_passphrase() && !encrypted.empty())
            encrypted.back() = true;
        else if (e->as_directory() || e->as_file())
            encrypted.push_back(false);
    }
    try {
        reader.end();
    } catch (const basic::exception&) {
    }
    return encrypted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = InputFile("input.zip", data, size);
    std::vector<bool> encrypted = EncryptedItems(path);
    // What one archive may unpack to, by the default limits of the reading functions.
    const int64_t allowed = std::max<int64_t>(int64_t(100) << 20, int64_t(1000) * int64_t(size));
    FUZZ_CHECK(zip_fuzz::ReadEveryItem(path, nullptr, encrypted) <= allowed);
    // From the front, an encrypted item's keys are derived as soon as it is met.
    if (std::find(encrypted.begin(), encrypted.end(), true) == encrypted.end())
        zip_fuzz::WalkFromTheFront(path, "");
    return 0;
}
