/*
 * Builds a zip archive of one item in memory, field by field, takes the first item out of an
 * archive, and runs shell commands. The put and get helpers fix the byte order as little-endian on
 * any machine, and the order of the put calls is the layout of the records. The compressed bytes
 * come from the caller and are stored as given, so any method number can be paired with any data.
 */
#include "tests/archive/support/single_zip.h"

#include <sys/wait.h>
#include <cstdio>
#include <stdexcept>

#include "archive/crc/digest.h"

namespace archive_test {

namespace {

void put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// Low half first: 0x04034B50 comes out as 50 4B 03 04.
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The cast to uint8_t comes before widening, since a signed char such as 0x80 would otherwise fill
// the upper bits with ones. The caller makes sure that both bytes exist.
uint32_t get16(std::string_view in, size_t at) {
    return static_cast<uint8_t>(in[at]) | static_cast<uint32_t>(static_cast<uint8_t>(in[at + 1])) << 8;
}

uint32_t get32(std::string_view in, size_t at) {
    return get16(in, at) | get16(in, at + 2) << 16;
}

// Version needed: 6.3 for PPMd, 4.6 for bzip2, 2.1 for Deflate64, 2.0 otherwise.
uint16_t version_for(uint16_t method) {
    switch (method) {
        case 98: return 63;
        case 12: return 46;
        case 9: return 21;
        default: return 20;
    }
}

}  // namespace

std::string single_item_zip(std::string_view name, uint16_t method, std::string_view plain,
                            std::string_view compressed) {
    uint32_t const crc = crc::update_crc32(0, plain.data(), plain.size());
    // Both headers share the fields from the version needed to the extra length; the central one
    // adds the maker before them and five fields after them.
    auto header = [&](std::string& out, bool central) {
        put32(out, central ? 0x02014B50 : 0x04034B50);
        if (central)
            put16(out, 0x0300 | 63);  // made on Unix
        put16(out, version_for(method));
        put16(out, 0);       // flags
        put16(out, method);  // method
        put16(out, 0);       // time
        // Years since 1980 start at bit 9, the month at bit 5 and the day at bit 0: 0 + (1 << 5) +
        // 1 = 0x21.
        put16(out, 0x21);    // date: 1980-01-01
        put32(out, crc);
        put32(out, static_cast<uint32_t>(compressed.size()));
        put32(out, static_cast<uint32_t>(plain.size()));
        put16(out, static_cast<uint32_t>(name.size()));
        put16(out, 0);  // extra
        if (central) {
            put16(out, 0);               // comment
            put16(out, 0);               // disk
            put16(out, 0);               // internal attributes
            put32(out, 0100644u << 16);  // external attributes
            put32(out, 0);               // local header offset
        }
        out += name;
    };
    std::string out;
    header(out, false);
    out += compressed;
    // With the name "a" and 5 compressed bytes the directory starts at 30 + 1 + 5 = 36 and takes
    // 46 + 1 = 47 bytes.
    size_t const central_start = out.size();
    header(out, true);
    size_t const central_size = out.size() - central_start;
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    put32(out, static_cast<uint32_t>(central_size));
    put32(out, static_cast<uint32_t>(central_start));
    put16(out, 0);
    return out;
}

zip_item first_zip_item(std::string_view archive) {
    if (archive.size() < 30 || get32(archive, 0) != 0x04034B50)
        throw std::runtime_error("no local header");
    zip_item item;
    item.flags = static_cast<uint16_t>(get16(archive, 6));
    item.method = static_cast<uint16_t>(get16(archive, 8));
    // The size comes from the local header, so an item that leaves it 0 there and gives it in a
    // descriptor yields empty data.
    uint32_t const size = get32(archive, 18);
    // The data follows the 30 fixed bytes, the name and the extra field; a start beyond the
    // archive makes substr throw, and a size beyond its end is clipped.
    size_t const start = 30 + get16(archive, 26) + get16(archive, 28);
    item.data = std::string(archive.substr(start, size));
    return item;
}

int run_command(std::string const& command, std::string* out) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[65536];
    size_t got;
    // The pipe is drained even when `out` is null, so that the command does not block on a full
    // pipe.
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) != 0)
        if (out)
            out->append(buffer, got);
    int const status = pclose(pipe);
    // A command ended by a signal has no exit code and gives -1, as a failed popen does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace archive_test
