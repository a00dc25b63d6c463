#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Helpers for the archive toolkit's tests: outside programs, and archives made byte by byte.

/// Whether a program is on the PATH.
bool HaveProgram(const std::string& name);

/// What a command printed, standard error included, and how it ended.
struct CommandResult {
    int status = -1;
    std::string text;
};

/// Runs a command line through bash; arguments must be quoted by the caller (see `Quote`). A pipeline fails when any
/// of its programs fails, so that a tool that dies while it writes into `| cat > file` is no success.
CommandResult RunShell(const std::string& command);
std::string Quote(const std::string& text);

/// The path of the developers' tool build/tools/zip_archive.
std::string ZipArchiveTool();

/// A prefix for a command line under which file permissions hold: empty for a user who is not root; for root, setpriv
/// without the capabilities that pass over them. False when root's capabilities cannot be dropped here, as in some
/// containers, where setpriv keeps them and still succeeds: only a file that it then cannot read shows that they are
/// gone. `probe` is a file of the caller's temporary folder that the check may change and puts back.
bool CommandsWithoutFileRights(const std::string& probe, std::string& prefix);

/// One stored item of a hand-made archive.
struct CraftItem {
    std::string name;  // as stored, byte for byte
    std::string data;
    uint8_t host = 3;
    uint16_t flags = 0;
    bool directory = false;
    // Sizes written in the headers; UINT64_MAX gives the real ones.
    uint64_t local_compressed = UINT64_MAX;
    uint64_t local_uncompressed = UINT64_MAX;
    uint64_t central_compressed = UINT64_MAX;
    uint64_t central_uncompressed = UINT64_MAX;
    bool descriptor = false;  // write a descriptor after the data
};

/// Writes a stored archive of the items to `path`, with the toolkit's record layer.
void CraftStoredArchive(const std::string& path, const std::vector<CraftItem>& items);

/// Makes a folder tree under `root`: every entry is "name" (a folder when it ends in '/') or "name=contents".
void MakeTree(const std::string& root, const std::vector<std::string>& entries);

/// Whether two folder trees hold the same names and bytes.
bool SameTrees(const std::string& a, const std::string& b, std::string& difference);
