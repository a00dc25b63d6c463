// A zip archive through the plain reading functions, as extraction reads it: every item by random access, and the
// whole archive again from the front.

#include "archive/fs/file.h"
#include "archive/nrzip/nrzip.h"
#include "archive/zip/reader.h"
#include "fuzz/support/fuzz_input.h"

namespace {

constexpr size_t kPiece = 65536;
constexpr int64_t kItemLimit = int64_t(1) << 28;  // bytes read of one item before it counts as endless

void ReadEveryItem(const std::string& path) {
    NRZipHandle archive = nullptr;
    if (!NRZipArchiveOpen(path.c_str(), "secret", &archive)) {
        FUZZ_CHECK(*NRZipGetLastErrorMessage(archive) != '\0');
        NRZipArchiveClose(archive);
        return;
    }
    static char buffer[kPiece];
    NRZipItemHandle item = nullptr;
    while (NRZipGetNextItemHandle(archive, &item)) {
        if (!NRZipFileOpen(archive, item))
            continue;
        int64_t total = 0;
        for (int64_t got; total < kItemLimit && (got = NRZipFileRead(archive, buffer, sizeof buffer)) > 0;)
            total += got;
        NRZipFileClose(archive);
    }
    NRZipArchiveClose(archive);
}

void WalkFromTheFront(const std::string& path) {
    fs::file in(path, fs::file::kRead);
    zip::reader reader(in, true, false);
    reader.set_passphrase("secret");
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
    ReadEveryItem(path);
    try {
        WalkFromTheFront(path);
    } catch (const basic::exception&) {
    }
    return 0;
}
