#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

/// The folders that are still there, each with the process that made it. A program that ends through exit(), as the
/// copy of a test program that a death test starts does, destroys nothing on its stack: whatever it made and still
/// has goes at exit. A child that fork() made and that calls exit() leaves its parent's folders alone.
struct LiveFolders {
    std::mutex lock;
    std::map<std::string, pid_t> owners;
};

LiveFolders& Live() {
    static auto* live = new LiveFolders;  // never destroyed, so that it outlasts every static TempDir
    return *live;
}

void RemoveWhatIsLeft() {
    LiveFolders& live = Live();
    const std::unique_lock guard(live.lock, std::try_to_lock);
    if (!guard)
        return;
    for (const auto& [path, owner] : live.owners)
        if (owner == getpid()) {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
}

}  // namespace

TempDir::TempDir() : fPath(fs::canonical(fs::temp_directory_path()) / "panelvia-test-XXXXXX") {
    if (!mkdtemp(fPath.data()))
        throw std::runtime_error("cannot create " + fPath);
    static const bool removesAtExit = std::atexit(RemoveWhatIsLeft) == 0;
    (void)removesAtExit;
    LiveFolders& live = Live();
    const std::scoped_lock guard(live.lock);
    live.owners[fPath] = getpid();
}

TempDir::~TempDir() {
    {
        LiveFolders& live = Live();
        const std::scoped_lock guard(live.lock);
        live.owners.erase(fPath);
    }
    std::error_code ignored;
    fs::remove_all(fPath, ignored);
}

std::string TempDir::Path(std::string_view name) const {
    return fPath + '/' + std::string(name);
}

std::string TempDir::Write(std::string_view name, std::string_view contents) const {
    const fs::path path = Path(name);
    fs::create_directories(path.parent_path());
    if (!(std::ofstream(path, std::ios::binary) << contents << std::flush))
        throw std::runtime_error("cannot write " + path.string());
    return path;
}

std::string ReadWholeFile(const std::string& path) {
    std::ostringstream contents;
    contents << std::ifstream(path, std::ios::binary).rdbuf();
    return contents.str();
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}
