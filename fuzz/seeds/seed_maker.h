#pragma once

// The seed maker writes each fuzz target's first inputs, made as the tests make their fixtures.

#include <string>
#include <string_view>

/// The folder of one target's seeds.
class SeedFolder {
public:
    explicit SeedFolder(std::string path) : fPath(std::move(path)) {}

    void Add(std::string_view name, std::string_view contents) const;
    /// Copies a file, such as one written by an outside program.
    void AddFile(std::string_view name, const std::string& path) const;

private:
    std::string fPath;
};

using SeedMaker = void (*)(const SeedFolder& seeds);

/// Registers the seeds of the target `target`; a target may have several makers.
struct SeedRegistration {
    SeedRegistration(const char* target, SeedMaker maker);
};
