#pragma once

#include <cstdint>
#include <string>

#include "archive/fs/time.h"
#include "archive/nio/block.h"
#include "archive/nio/input.h"
#include "archive/nio/output.h"

// The zip records: their form in memory and the functions that read and write them. Every multi-byte field is
// little-endian. Bad or oversized data throws `basic::format_exception`.
namespace zip {

namespace signature {
constexpr uint32_t kLocal = 0x04034B50;
constexpr uint32_t kCentral = 0x02014B50;
constexpr uint32_t kDescriptor = 0x08074B50;  // also the split archive's first four bytes
constexpr uint32_t kEnd = 0x06054B50;
constexpr uint32_t kEnd64 = 0x06064B50;
constexpr uint32_t kEnd64Locator = 0x07064B50;
constexpr uint32_t kDigitalSignature = 0x05054B50;
constexpr uint32_t kSpanningMarker = 0x30304B50;
}  // namespace signature

namespace method {
constexpr uint32_t kStored = 0;
constexpr uint32_t kShrunk = 1;
constexpr uint32_t kReduced1 = 2;
constexpr uint32_t kReduced4 = 5;
constexpr uint32_t kImploded = 6;
constexpr uint32_t kDeflated = 8;
constexpr uint32_t kDeflate64 = 9;
constexpr uint32_t kDclImploded = 10;
constexpr uint32_t kBzip2 = 12;
constexpr uint32_t kPpmd = 98;
constexpr uint32_t kAesMarker = 99;
}  // namespace method

namespace flag {
constexpr uint16_t kEncrypted = 1 << 0;
constexpr uint16_t kImplode8K = 1 << 1;
constexpr uint16_t kImplode3Trees = 1 << 2;
constexpr uint16_t kDescriptor = 1 << 3;
constexpr uint16_t kUtf8Name = 1 << 11;  // the name (and comment) are UTF-8, not code page 437
}  // namespace flag

namespace host {
constexpr uint8_t kDos = 0;
constexpr uint8_t kUnix = 3;
}  // namespace host

namespace encryption {
constexpr uint32_t kNone = 0;
constexpr uint32_t kTraditional = 1;
constexpr uint32_t kAes = 2;
}  // namespace encryption

constexpr uint32_t kSaturated32 = 0xFFFFFFFF;
constexpr uint16_t kSaturated16 = 0xFFFF;

/// One archive item as held between reading and writing; the same record serves local and central headers.
struct item_header {
    item_header() : extras(0) {}
    item_header(const item_header& other);
    item_header& operator=(const item_header& other);

    bool central = false;
    bool directory = false;
    bool test_mode = false;
    uint8_t host_system = host::kUnix;
    uint8_t version_made_by = 20;
    uint16_t version_needed = 20;
    uint16_t flags = 0;
    uint32_t method = 0;  // after reading an AES item, the real method; uint32 -1 is the writer's default
    fs::time time;
    mutable uint8_t check_byte = 0;  // high byte of the DOS time last read or written
    uint32_t crc = 0;
    uint64_t compressed_size = 0;
    uint64_t uncompressed_size = 0;
    std::string name;  // UTF-8, '/' between folders, no trailing '/'
    uint32_t disk_number_start = 0;
    uint16_t internal_attributes = 0;
    uint32_t external_attributes = 0;
    uint64_t local_header_offset = 0;
    std::string comment;
    bool split_signature_seen = false;
    bool marker_seen = false;
    mutable nio::block<true> extras;  // the raw extra bytes of the last header read or written
    uint32_t encryption = encryption::kNone;
    uint32_t aes_version = 0;
    uint64_t aes_key_size = 0;
    bool zip64_extra_seen = false;  // the last header read carried a Zip64 extra
    bool local_zip64 = false;       // a local header written again keeps a Zip64 extra, and so its length
};

struct data_descriptor {
    uint32_t crc = 0;
    uint64_t compressed_size = 0;
    uint64_t uncompressed_size = 0;
    /// Written with 8-byte sizes even when they are small: readers take them so after a local header with a Zip64
    /// extra.
    bool wide = false;
};

struct end_header {
    uint16_t disk_number = 0;
    uint16_t central_disk = 0;
    uint16_t disk_entries = 0;
    uint16_t total_entries = 0;
    uint32_t central_size = 0;
    uint32_t central_offset = 0;
    std::string comment;
};

struct end_64_header {
    uint64_t header_size = 44;
    uint16_t version_made_by = 45;
    uint16_t version_needed = 45;
    uint32_t disk_number = 0;
    uint32_t central_disk = 0;
    uint64_t disk_entries = 0;
    uint64_t total_entries = 0;
    uint64_t central_size = 0;
    uint64_t central_offset = 0;
};

struct end_64_locator {
    uint32_t end_64_disk = 0;
    uint64_t end_64_offset = 0;
    uint32_t total_disks = 1;
};

/// The end records merged into full-width values.
struct end_header_group {
    uint32_t disk_number = 0;
    uint32_t central_disk = 0;
    uint32_t end_64_disk = 0;
    uint32_t total_disks = 1;
    uint64_t disk_entries = 0;
    uint64_t total_entries = 0;
    uint64_t central_size = 0;
    uint64_t central_offset = 0;
    std::string comment;
};

struct extra_0001 {
    uint64_t uncompressed_size = 0;
    uint64_t compressed_size = 0;
    uint64_t local_header_offset = 0;
    uint32_t disk_number_start = 0;
};

struct extra_0017 {
    uint16_t algorithm_id = 0;
    uint16_t bit_length = 0;
    uint16_t encryption_flags = 0;
};

struct extra_9901 {
    uint16_t vendor_version = 2;
    uint16_t vendor_id = 0x4541;  // "AE"
    uint8_t strength = 1;
    uint16_t actual_method = 0;
};

struct extra_a2a2 {
    std::string name;
};

void read_item_header(nio::input& in, item_header& header);
void write_item_header_local(nio::output& out, const item_header& header);
void write_item_header(nio::output& out, const item_header& header);
/// The byte length a local header of `header` takes.
uint64_t local_header_size(const item_header& header);
/// Whether a local header of `header` holds a Zip64 extra.
bool local_header_has_zip64(const item_header& header);

/// Reads a descriptor, its signature optional; `wide` reads 8-byte sizes (an item with a Zip64 extra).
void read_data_descriptor(nio::input& in, data_descriptor& descriptor, bool wide = false);
/// Writes a 16-byte descriptor, or a 24-byte one with 8-byte sizes when a size does not fit 32 bits.
void write_data_descriptor(nio::output& out, const data_descriptor& descriptor);

void read_end_header(nio::input& in, end_header& header);
void write_end_header(nio::output& out, const end_header& header);
void read_end_64_header(nio::input& in, end_64_header& header);
void write_end_64_header(nio::output& out, const end_64_header& header);
void read_end_64_locator(nio::input& in, end_64_locator& locator);
void write_end_64_locator(nio::output& out, const end_64_locator& locator);
/// Finds and reads the end records from the end of a seekable input; returns the offset of the record used.
uint64_t read_end_header_group(nio::input& in, end_header_group& group);
void write_end_header_group(nio::output& out, const end_header_group& group);

void read_extra_0017(nio::input& in, extra_0017& extra, uint64_t length);
void write_extra_0017(nio::output& out, const extra_0017& extra);
void read_extra_9901(nio::input& in, extra_9901& extra, uint64_t length);
void write_extra_9901(nio::output& out, const extra_9901& extra);
void read_extra_a2a2(nio::input& in, extra_a2a2& extra, uint64_t length);
void write_extra_a2a2(nio::output& out, const extra_a2a2& extra);

}  // namespace zip
