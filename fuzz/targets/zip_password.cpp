// The encrypted items of a zip archive, with the passphrase they were made with: traditional and AES decryption,
// the passphrase checks and the authentication code, by random access through the plain reading functions and
// again from the front.

#include "fuzz/support/zip_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = InputFile("input.zip", data, size);
    zip_fuzz::ReadEveryItem(path, "secret");
    zip_fuzz::WalkFromTheFront(path, "secret");
    return 0;
}
