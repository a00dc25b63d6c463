// make_fuzz_seeds FOLDER: writes the seeds of every target into FOLDER/TARGET/, replacing what was there.

#include "fuzz/seeds/seed_maker.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <vector>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::multimap<std::string, SeedMaker>& Makers() {
    // Registrations in other source files run before main in no fixed order, so the list is made
    // on first use, whichever comes first.
    static std::multimap<std::string, SeedMaker> makers;
    return makers;
}

}  // namespace

void SeedFolder::Add(std::string_view name, std::string_view contents) const {
    // The flush brings a failed write to light here, before the stream is destroyed and the error
    // lost.
    if (!(std::ofstream(fs::path(fPath) / name, std::ios::binary) << contents << std::flush))
        throw std::runtime_error("cannot write the seed " + std::string(name));
}

void SeedFolder::AddFile(std::string_view name, const std::string& path) const {
    const std::string contents = ReadWholeFile(path);
    // Add accepts empty contents; here they mean that the outside program wrote nothing.
    if (contents.empty())
        throw std::runtime_error("no seed was made at " + path);
    Add(name, contents);
}

SeedRegistration::SeedRegistration(const char* target, SeedMaker maker) {
    Makers().emplace(target, maker);
}

int main(int count, char** arguments) {
    if (count != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    try {
        // Folders are cleared in a loop of their own, because a target with several makers comes
        // up several times: clearing beside the makers would delete the earlier ones' seeds.
        for (const auto& [target, maker] : Makers()) {
            const fs::path folder = fs::path(arguments[1]) / target;
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        for (const auto& [target, maker] : Makers())
            maker(SeedFolder(fs::path(arguments[1]) / target));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
