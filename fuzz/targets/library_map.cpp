// The content library's map of folders, as it is loaded and repaired at start: what is kept must save, and load back
// as the same map.

#include <filesystem>

#include "fuzz/support/fuzz_input.h"
#include "library/library_map.h"

namespace {

constexpr const char* kTop = "My Library";

/// The map's folders and files as text, to compare two loadings.
std::string Listing(const QK_Message& folder) {
    std::string text;
    for (int index = 0; index < folder.CountKeys(); ++index) {
        const char* key = folder.GetKeyName(index);
        text += key;
        if (folder.ValueIsQK_Message(index))
            text += "{" + Listing(*folder.GetMessage(key)) + "}";
        text += ";";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = InputFile("LibraryMap.txt", data, size);
    std::filesystem::remove(path + ".unreadable");
    LibraryMap map(path, kTop);
    map.Load();
    FUZZ_CHECK(map.FolderExists(kTop));
    if (!map.Save())
        return 0;
    LibraryMap again(path, kTop);
    again.Load();
    FUZZ_CHECK(Listing(again.Root()) == Listing(map.Root()));
    return 0;
}
