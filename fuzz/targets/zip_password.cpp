// The encrypted items of a zip archive, with the passphrase they were made with: traditional and AES decryption,
// the passphrase checks and the authentication code, by random access through the plain reading functions and
// again from the front.

#include "archive/fs/file.h"
#include "archive/nrzip/nrzip.h"
#include "archive/zip/reader.h"
#include "fuzz/support/fuzz_input.h"

namespace {

constexpr size_t kPiece = 65536;
constexpr const char* kPassphrase = "secret";

void ReadEveryItem(const std::string& path) {
    NRZipHandle archive = nullptr;
    if (!NRZipArchiveOpen(path.c_str(), kPassphrase, &archive)) {
        FUZZ_CHECK(*NRZipGetLastErrorMessage(archive) != '\0');
        NRZipArchiveClose(archive);
        return;
    }
    static char buffer[kPiece];
    NRZipItemHandle item = nullptr;
    while (NRZipGetNextItemHandle(archive, &item)) {
        if (!NRZipFileOpen(archive, item))
            continue;
        while (NRZipFileRead(archive, buffer, sizeof buffer) > 0) {
        }
        NRZipFileClose(archive);
    }
    NRZipArchiveClose(archive);
}

void WalkFromTheFront(const std::string& path) {
    fs::file in(path, fs::file::kRead);
    zip::reader reader(in, true, false);
    reader.set_passphrase(kPassphrase);
    reader.begin();
    static char buffer[kPiece];
    while (generic::element* e = reader.next()) {
        if (generic::fork* fork = e->as_fork())
            while (fork->input->read(buffer, sizeof buffer)) {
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
    ReadEveryItem(path);
    try {
        WalkFromTheFront(path);
    } catch (const basic::exception&) {
    }
    return 0;
}
