#pragma once

#include <cstdio>
#include <memory>

struct InputFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

/// A C stream open for reading, as the codec libraries want one.
using InputFile = std::unique_ptr<std::FILE, InputFileCloser>;

/// Null when the file cannot be opened.
inline InputFile OpenInputFile(const char* path) {
    return InputFile(path ? std::fopen(path, "rb") : nullptr);
}
