// A zip archive through the plain reading functions, as extraction reads it: every item by random access, and the
// whole archive again from the front. Encrypted items are passed over: deriving their keys is slow under the
// sanitizers, and `zip_password` reads them.

#include <algorithm>
#include <vector>

#include "archive/fs/file.h"
#include "archive/nrzip/nrzip.h"
#include "archive/zip/reader.h"
#include "fuzz/support/fuzz_input.h"

namespace {

constexpr size_t kPiece = 65536;
constexpr int64_t kItemLimit = int64_t(1) << 28;  // bytes read of one item before it counts as endless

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

void ReadEveryItem(const std::string& path, size_t size, const std::vector<bool>& encrypted) {
    NRZipHandle archive = nullptr;
    if (!NRZipArchiveOpen(path.c_str(), nullptr, &archive)) {
        FUZZ_CHECK(*NRZipGetLastErrorMessage(archive) != '\0');
        NRZipArchiveClose(archive);
        return;
    }
    static char buffer[kPiece];
    // What one archive may unpack to, by the default limits of the reading functions.
    const int64_t allowed = std::max<int64_t>(int64_t(100) << 20, int64_t(1000) * int64_t(size));
    int64_t unpacked = 0;
    NRZipItemHandle item = nullptr;
    for (size_t index = 0; NRZipGetNextItemHandle(archive, &item); ++index) {
        if (index < encrypted.size() && encrypted[index])
            continue;
        if (!NRZipFileOpen(archive, item))
            continue;
        int64_t total = 0;
        for (int64_t got; total < kItemLimit && (got = NRZipFileRead(archive, buffer, sizeof buffer)) > 0;)
            total += got;
        unpacked += total;
        FUZZ_CHECK(unpacked <= allowed);
        NRZipFileClose(archive);
    }
    NRZipArchiveClose(archive);
}

void WalkFromTheFront(const std::string& path) {
    fs::file in(path, fs::file::kRead);
    zip::reader reader(in, true, false);
    reader.begin();
    static char buffer[kPiece];
    while (generic::element* e = reader.next()) {
        if (generic::fork* fork = e->as_fork()) {
            int64_t total = 0;
            while (total < kItemLimit)
                if (size_t got = fork->input->read(buffer, sizeof buffer))
                    total += int64_t(got);
                else
                    break;
        }
        reader.done();
    }
    try {
        reader.end();
    } catch (const basic::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = InputFile("input.zip", data, size);
    std::vector<bool> encrypted = EncryptedItems(path);
    ReadEveryItem(path, size, encrypted);
    // From the front, an encrypted item's keys are derived as soon as it is met.
    if (std::find(encrypted.begin(), encrypted.end(), true) != encrypted.end())
        return 0;
    try {
        WalkFromTheFront(path);
    } catch (const basic::exception&) {
    }
    return 0;
}
