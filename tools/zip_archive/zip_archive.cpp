// zip_archive: the archive toolkit's plain functions from the command line, for tests and outside checks.
//
//   zip_archive create ARCHIVE FOLDER [--method N] [--level L] [--encryption E] [--passphrase P]
//   zip_archive extract ARCHIVE FOLDER [--passphrase P]
//   zip_archive list ARCHIVE
//
// `create` adds FOLDER with its parent as the root, as publishing does, so that every name begins with the folder's
// own name. Exits 0, or 1 with the toolkit's error text on standard error; what was passed over, cut short or cut
// (a pipe or socket, or a file that shrank or grew while it was read, when packing; a link that would or could point
// outside the folder when extracting) is said there too, one line each.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "archive/nrzip/nrzip.h"

namespace {

struct Options {
    int method = kNRZipDeflate;
    int level = 5;
    int encryption = kNRZipNoEncryption;
    std::string passphrase;
    bool has_passphrase = false;
};

int Fail(const char* text) {
    std::fprintf(stderr, "%s\n", text ? text : "unknown failure");
    return 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: zip_archive create ARCHIVE FOLDER [--method N] [--level L] [--encryption E] "
                 "[--passphrase P]\n"
                 "       zip_archive extract ARCHIVE FOLDER [--passphrase P]\n"
                 "       zip_archive list ARCHIVE\n");
    return 2;
}

bool ParseNumber(const char* text, int& value) {
    auto end = text + std::strlen(text);
    auto [at, error] = std::from_chars(text, end, value);
    return error == std::errc() && at == end;
}

bool ParseOptions(int argc, char** argv, int first, Options& options) {
    for (int i = first; i < argc; i += 2) {
        if (i + 1 >= argc)
            return false;
        std::string_view name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--method" && ParseNumber(value, options.method))
            continue;
        if (name == "--level" && ParseNumber(value, options.level))
            continue;
        if (name == "--encryption" && ParseNumber(value, options.encryption))
            continue;
        if (name == "--passphrase") {
            options.passphrase = value;
            options.has_passphrase = true;
            continue;
        }
        return false;
    }
    return true;
}

std::string Parent(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        return "";
    return slash == 0 ? "/" : folder.substr(0, slash);
}

// The folder under a name that ends in its own name: "pub/sub/.." becomes the folder that it is, so that the items'
// names begin with that folder's name and not with dots.
std::string OwnName(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string last = folder.substr(folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/') + 1);
    if (last == "." || last == "..") {
        if (char* resolved = ::realpath(folder.c_str(), nullptr)) {
            folder = resolved;
            std::free(resolved);
        }
    }
    return folder;
}

int Create(const char* archive, const char* folder, const Options& options) {
    NRZipHandle handle = nullptr;
    const char* passphrase = options.has_passphrase ? options.passphrase.c_str() : nullptr;
    if (!NRZipArchiveCreate(archive, true, options.method, options.level, passphrase, options.encryption, &handle)) {
        std::string text = NRZipGetLastErrorMessage(handle);
        NRZipArchiveFinish(handle, nullptr);
        return Fail(text.c_str());
    }
    std::string trimmed = OwnName(folder);
    std::string root = Parent(trimmed);
    bool added = NRZipAddPath(handle, trimmed.c_str(), root.c_str(), options.encryption != kNRZipNoEncryption);
    if (const char* warnings = NRZipGetWarnings(handle))
        std::fprintf(stderr, "%s", warnings);
    if (!added) {
        std::string text = NRZipGetLastErrorMessage(handle);
        NRZipArchiveFinish(handle, nullptr);
        return Fail(text.c_str());
    }
    if (!NRZipArchiveFinish(handle, nullptr))
        return Fail(NRZipGetLastErrorMessage(nullptr));
    return 0;
}

// Closes a reading handle, failing with its text when it holds one.
int CloseReading(NRZipHandle handle) {
    if (const char* warnings = NRZipGetWarnings(handle))
        std::fprintf(stderr, "%s", warnings);
    if (const char* text = NRZipGetLastErrorMessage(handle)) {
        std::string kept = text;
        NRZipArchiveClose(handle);
        return Fail(kept.c_str());
    }
    return NRZipArchiveClose(handle) ? 0 : Fail(NRZipGetLastErrorMessage(nullptr));
}

// Opens the archive and hands `visit` every item in turn; stops at the first that fails.
template <class Visit>
int Walk(const char* archive, const char* passphrase, Visit visit) {
    NRZipHandle handle = nullptr;
    if (!NRZipArchiveOpen(archive, passphrase, &handle))
        return CloseReading(handle);
    NRZipItemHandle item = nullptr;
    while (NRZipGetNextItemHandle(handle, &item))
        if (!visit(handle, item))
            break;
    return CloseReading(handle);
}

int Extract(const char* archive, const char* folder, const Options& options) {
    const char* passphrase = options.has_passphrase ? options.passphrase.c_str() : nullptr;
    return Walk(archive, passphrase, [&](NRZipHandle handle, NRZipItemHandle item) {
        return NRZipExtractItemTo(handle, item, folder, true, true);
    });
}

int List(const char* archive) {
    return Walk(archive, nullptr, [](NRZipHandle, NRZipItemHandle item) {
        _NRZipItemInfo info;
        NRZipGetItemInfo(item, &info);
        std::printf("%s\t%llu\t%llu\t%08x\t%s\n", info.kind == 0 ? "folder" : "file",
                    static_cast<unsigned long long>(info.size), static_cast<unsigned long long>(info.packed_size),
                    info.crc, info.name);
        return true;
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return Usage();
    std::string_view command = argv[1];
    Options options;
    if (command == "list" && argc == 3)
        return List(argv[2]);
    if (argc < 4 || !ParseOptions(argc, argv, 4, options))
        return Usage();
    if (command == "create")
        return Create(argv[2], argv[3], options);
    if (command == "extract")
        return Extract(argv[2], argv[3], options);
    return Usage();
}
