#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir() : fPath(fs::canonical(fs::temp_directory_path()) / "panelvia-test-XXXXXX") {
    if (!mkdtemp(fPath.data()))
        throw std::runtime_error("cannot create " + fPath);
}

TempDir::~TempDir() {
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
