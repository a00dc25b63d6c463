/*
 * Runs outside commands through bash, writes stored zip archives whose header sizes the caller may
 * set at will, and makes and compares folder trees. RunShell carries the program checks and the
 * folder making, and Quote turns a name or path into one bash word before it enters a command
 * line. CraftStoredArchive needs no shell: it keeps the headers while it writes the items, since
 * the central directory repeats them after the last one.
 */
#include "tests/archive/support/archive_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "archive/crc/digest.h"
#include "archive/fs/file.h"
#include "archive/nio/buffered_input.h"
#include "archive/zip/records.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

bool HaveProgram(const std::string& name) {
    return RunShell("command -v " + Quote(name) + " >/dev/null").status == 0;
}

// Inside single quotes bash expands nothing, so only the quote itself needs care: it closes the
// string, adds an escaped quote and opens it again. Thus it's becomes 'it'\''s', and empty text
// still gives an argument, ''.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

CommandResult RunShell(const std::string& command) {
    ProgramResult run = RunProgram({"bash", "-o", "pipefail", "-c", command + " 2>&1"});
    // A shell warns that the environment names a locale this machine lacks; that is no output of the command.
    std::string text;
    size_t start = 0;
    while (start < run.output.size()) {
        size_t end = run.output.find('\n', start);
        // The newline stays with its line, so the kept lines join up unchanged: "a\nb" splits into
        // "a\n" and "b", the last one ending at the output's size.
        end = end == std::string::npos ? run.output.size() : end + 1;
        std::string line = run.output.substr(start, end - start);
        if (line.find(": warning: setlocale: ") == std::string::npos)
            text += line;
        start = end;
    }
    return {run.status, text};
}

std::string ZipArchiveTool() {
    return BuildPath("tools/zip_archive");
}

bool CommandsWithoutFileRights(const std::string& probe, std::string& prefix) {
    prefix.clear();
    if (::geteuid() != 0)
        return true;
    const std::string without = "setpriv --bounding-set=-dac_override,-dac_read_search ";
    struct stat status;
    // With mode 0 the probe is unreadable to a process that lacks the capabilities, so a failing
    // cat shows that they are gone.
    if (::stat(probe.c_str(), &status) != 0 || ::chmod(probe.c_str(), 0) != 0)
        return false;
    // The run of `true` must come before the cat: a setpriv that fails outright would make the cat
    // fail too and pass for a successful drop.
    const bool dropped = HaveProgram("setpriv") && RunShell(without + "true").status == 0 &&
                         RunShell(without + "cat " + Quote(probe) + " >/dev/null 2>&1").status != 0;
    ::chmod(probe.c_str(), status.st_mode & 07777);
    if (dropped)
        prefix = without;
    return dropped;
}

void CraftStoredArchive(const std::string& path, const std::vector<CraftItem>& items) {
    fs::file out(path, fs::file::kReplace);
    nio::buffered_output buffered(out, 65536);
    std::vector<zip::item_header> headers;
    for (const CraftItem& item : items) {
        zip::item_header header;
        header.name = item.name;
        header.host_system = item.host;
        header.flags = item.flags;
        header.directory = item.directory;
        // A fixed time keeps the archive's bytes independent of the clock.
        header.time = fs::time(fs::time::kEpoch1970 + 1700000000ull * fs::time::kTicksPerSecond);
        header.crc = crc::update_crc32(0, item.data.data(), item.data.size());
        header.uncompressed_size = item.data.size();
        header.compressed_size = item.local_compressed == UINT64_MAX ? item.data.size() : item.local_compressed;
        // Taken before the local header is written, because the central entry must point at that
        // header's first byte.
        header.local_header_offset = uint64_t(buffered.tell());
        // The upper 16 bits hold the Unix mode, file type included, whatever host the item names.
        header.external_attributes = item.directory ? 040755u << 16 : 0100644u << 16;
        // A copy, so that the zeros for a descriptor and a crafted local size stay out of the
        // central entry. A set local_uncompressed wins over the descriptor's zero, and
        // `descriptor` changes no flag here: the caller gives the bit in `flags`.
        zip::item_header local = header;
        if (item.descriptor)
            local.crc = 0, local.uncompressed_size = 0;
        if (item.local_uncompressed != UINT64_MAX)
            local.uncompressed_size = item.local_uncompressed;
        // The record layer writes a directory's trailing '/' itself; a crafted name is written as it is.
        zip::write_item_header_local(buffered, local);
        buffered.write(item.data.data(), item.data.size());
        if (item.descriptor)
            zip::write_data_descriptor(buffered, {header.crc, item.data.size(), item.data.size()});
        // The same header now turns from the local sizes to the central ones; its CRC stays the
        // real one.
        header.compressed_size = item.central_compressed == UINT64_MAX ? item.data.size() : item.central_compressed;
        header.uncompressed_size =
            item.central_uncompressed == UINT64_MAX ? item.data.size() : item.central_uncompressed;
        headers.push_back(header);
    }
    uint64_t start = uint64_t(buffered.tell());
    for (const zip::item_header& header : headers)
        zip::write_item_header(buffered, header);
    zip::end_header_group group;
    group.disk_entries = group.total_entries = headers.size();
    // Must be measured before the end records are written, or they would count as part of the
    // directory.
    group.central_size = uint64_t(buffered.tell()) - start;
    group.central_offset = start;
    zip::write_end_header_group(buffered, group);
    buffered.end();
}

void MakeTree(const std::string& root, const std::vector<std::string>& entries) {
    ::mkdir(root.c_str(), 0755);
    // The mkdir above makes one level and may fail; the `mkdir -p` for an entry then makes the
    // missing parents, so "export/site" works before "export" exists.
    for (const std::string& entry : entries) {
        // The first '=' splits the entry, so "a=b=c" is file "a" holding "b=c". Without one, npos
        // makes the name the whole entry, and the file is left empty.
        size_t equals = entry.find('=');
        std::string name = entry.substr(0, equals);
        std::string path = root + "/" + name;
        if (equals == std::string::npos && !name.empty() && name.back() == '/') {
            RunShell("mkdir -p " + Quote(path));
            continue;
        }
        RunShell("mkdir -p " + Quote(path.substr(0, path.rfind('/'))));
        std::ofstream(path, std::ios::binary) << (equals == std::string::npos ? "" : entry.substr(equals + 1));
    }
}

namespace {

// Names are relative to the root and begin with '/', and a folder's ends in '/' too: "/site/",
// "/site/a.txt". A folder that cannot be opened adds nothing.
void Collect(const std::string& root, const std::string& relative, std::vector<std::string>& names) {
    DIR* folder = opendir((root + relative).c_str());
    if (!folder)
        return;
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string below = relative + "/" + name;
        // lstat does not follow links, so a link to a folder is listed as a plain name and cannot
        // lead the recursion into a loop.
        struct stat status;
        ::lstat((root + below).c_str(), &status);
        names.push_back(below + (S_ISDIR(status.st_mode) ? "/" : ""));
        if (S_ISDIR(status.st_mode))
            Collect(root, below, names);
    }
    closedir(folder);
}

}  // namespace

bool SameTrees(const std::string& a, const std::string& b, std::string& difference) {
    std::vector<std::string> left, right;
    Collect(a, "", left);
    Collect(b, "", right);
    // readdir promises no order, so the lists are comparable only once sorted.
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    // A file facing a folder of the same name is caught here as well, through the folder's
    // trailing '/'. Modes and times are not compared.
    if (left != right) {
        difference = "the trees hold other names";
        return false;
    }
    for (const std::string& name : left) {
        if (name.back() == '/')
            continue;
        if (ReadWholeFile(a + name) != ReadWholeFile(b + name)) {
            difference = name + " differs";
            return false;
        }
    }
    return true;
}
