/*
 * Reads and writes the records that frame a zip archive: local and central item headers with their
 * extras, data descriptors, and the end records in plain and Zip64 form. Reading a header runs
 * from the fixed fields to the name and then the extras, which may replace the sizes, method,
 * encryption, time or name found before them. Writing decides first how many Zip64 values are due,
 * then builds the extras, and only then writes the fields, since these hold the extras' length and
 * are saturated where Zip64 takes over. The writers update `extras` and `check_byte` even through
 * a const header. The functions for single records work from the stream's current position, while
 * `read_end_header_group` seeks for itself. Malformed input and values too long for their fields
 * throw `format_exception`.
 */
#include "archive/zip/records.h"
#include "archive/nio/stream_helpers.h"

#include <algorithm>
#include <vector>

#include "archive/basic/exception.h"
#include "archive/crc/digest.h"
#include "archive/zip/bytes.h"
#include "archive/zip/text.h"

namespace zip {

using namespace bytes;

namespace {

// Ids of the extras. In a header's extra data each one stands as a 16-bit id, a 16-bit size and
// that many bytes.
constexpr uint16_t kExtraZip64 = 0x0001;
constexpr uint16_t kExtraStrong = 0x0017;
constexpr uint16_t kExtraAes = 0x9901;
constexpr uint16_t kExtraName = 0xA2A2;
// The UTF-8 form of a name stored in a code page, as other writers add it: version 1, the CRC-32 of the name field
// it stands for, the name. A name field changed since by a writer that did not know the extra no longer matches.
constexpr uint16_t kExtraUnicodeName = 0x7075;
constexpr uint8_t kUnicodeNameVersion = 1;
// Exact times that other writers add beside the DOS time, which is local to the writer's zone and in steps of 2 s.
// NTFS: 4 reserved bytes, then tagged attributes; tag 1 holds the modification, access and creation times in
// 100-ns ticks since 1601. Unix: a flag byte whose bit 0 says that the modification time, signed 32-bit seconds
// since 1970, follows (a central header carries that time alone).
constexpr uint16_t kExtraNtfsTimes = 0x000A;
constexpr uint16_t kExtraUnixTimes = 0x5455;
constexpr uint16_t kNtfsTimesTag = 0x0001;
// Three times of 8 bytes each; a shorter block under the tag is passed over as if it were another
// tag.
constexpr uint16_t kNtfsTimesSize = 24;
constexpr uint8_t kUnixModificationFlag = 1;

[[noreturn]] void Bad(const char* text) {
    throw basic::format_exception(text);
}

// The cast matters where `char` is signed: a byte such as 0xC3 would be negative there and never
// reach 0x80.
bool AnyHighBit(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return (unsigned char)c >= 0x80; });
}

// How many bytes of Zip64 values a header writes, by the fixed order: uncompressed size, compressed size, offset,
// disk number.
int Zip64Length(const item_header& header, bool local) {
    // The tests run from the last value to the first, because a value can only be written with all
    // those before it. An offset of 5 GiB with small sizes gives 24: both sizes are written too,
    // and `WriteCommon` saturates their fields to match.
    if (header.disk_number_start == kSaturated32)
        return 28;
    if (header.local_header_offset > 0xFFFFFFFEull)
        return 24;
    if (header.compressed_size > 0xFFFFFFFEull)
        return 16;
    // A local header with a Zip64 extra holds both sizes, hence 16 where a central header does
    // with 8. `local_zip64` asks for the extra even while the sizes are small, for sizes not known
    // before the data is written.
    if (header.uncompressed_size >= 0xFFFFFFFFull || (local && header.local_zip64))
        return local ? 16 : 8;
    return 0;
}

// A header field that the Zip64 extra carries is saturated, so that every reader looks for it there.
uint64_t Field32(uint64_t value, bool carried) {
    // A value of exactly `kSaturated32` or more cannot stand in the field, which in that state
    // means "look in the extra".
    return carried || value >= kSaturated32 ? kSaturated32 : value;
}

// Replaces whatever `header.extras` held, so extras read from another archive are not carried
// over. `zip64` is the length from `Zip64Length`, and it must be the same one that `WriteCommon`
// saturates the fields by.
void BuildExtras(const item_header& header, bool local, int zip64) {
    nio::block<true>& extras = header.extras;
    extras.resize(0);
    std::vector<char> bytes;
    // Lets the `put` functions and the extra writers, which need an output, fill a plain vector;
    // the total length is known only once all are written.
    struct Collect : nio::output {
        std::vector<char>& to;
        explicit Collect(std::vector<char>& t) : to(t) {}
        void write(const char* b, size_t n) override { to.insert(to.end(), b, b + n); }
    } out(bytes);
    if (zip64) {
        put16(out, kExtraZip64);
        put16(out, uint64_t(zip64));
        put64(out, header.uncompressed_size);
        if (zip64 >= 16)
            put64(out, header.compressed_size);
        if (zip64 >= 24)
            put64(out, header.local_header_offset);
        if (zip64 >= 28)
            put32(out, header.disk_number_start);
    }
    // The stored name is narrowed for such a host and may lose characters, so the full UTF-8 name
    // goes along in an extra.
    if (header.host_system != host::kUnix && AnyHighBit(header.name))
        write_extra_a2a2(out, extra_a2a2{header.name});
    if (header.encryption == encryption::kAes) {
        if (header.aes_key_size != 16 && header.aes_key_size != 24 && header.aes_key_size != 32)
            Bad("bad AES key size");
        extra_9901 aes;
        // Key sizes 16, 24 and 32 give strengths 1, 2 and 3; `ReadExtras` reverses it with
        // strength * 8 + 8, so 3 is 32 bytes again.
        aes.strength = uint8_t(header.aes_key_size / 8 - 1);
        // The header's own method field says only `kAesMarker`, so the real compression method
        // survives nowhere but here.
        aes.actual_method = uint16_t(header.method);
        write_extra_9901(out, aes);
    }
    // The header states the length of all extras together in 16 bits.
    if (bytes.size() > 65535)
        Bad("zip extra data is too long");
    extras.resize(bytes.size());
    std::copy(bytes.begin(), bytes.end(), extras.data());
    extras.seek(0);
    (void)local;
}

// The name as it stands in the archive: trailing slashes are dropped and a folder gets exactly
// one, so "a//" becomes "a/" for a folder and "a" for a file. `ShapeName` relies on that slash to
// tell folders when reading. The length is checked after the conversion and the slash, as those
// bytes are what the 16-bit field counts.
std::string StoredName(const item_header& header) {
    std::string name = header.name;
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    if (header.host_system != host::kUnix)
        name = utf8_to_narrow(name);
    if (header.directory)
        name += '/';
    if (name.size() >= 65536)
        Bad("zip item name is too long");
    return name;
}

// Writes the run of fields that local and central headers share, from the version needed to the
// two lengths. The caller writes the signature before it, and the name and `header.extras` after
// it. `name` must be the one from `StoredName`, since its length is written here.
void WriteCommon(nio::output& out, const item_header& header, bool local, const std::string& name) {
    int zip64 = Zip64Length(header, local);
    // Has to come before any field: the last one written below is the length of the extras built
    // here.
    BuildExtras(header, local, zip64);
    // The version a reader must support: 4.5 for Zip64, 2.1 for Deflate64, 2.0 otherwise.
    uint16_t needed = zip64 ? 45 : header.method == method::kDeflate64 ? 21 : 20;
    if (header.central && header.test_mode && !local)
        needed = 0;
    put16(out, needed);
    // Other readers take a name whose flag is not set for code page 437, whatever the host: a Unix host's names are
    // UTF-8, and say so where that matters. A name that is not well-formed UTF-8 is left as it is.
    const bool utf8 = header.host_system == host::kUnix && AnyHighBit(name) && is_utf8(name);
    put16(out, header.flags | (utf8 ? flag::kUtf8Name : 0));
    // For AES the marker takes the method's place, and the real method is in the extra that
    // `BuildExtras` added.
    put16(out, header.encryption == encryption::kAes ? method::kAesMarker : header.method);
    uint32_t dos = header.time.get_dos();
    // The high byte of the 16-bit DOS time, the same byte that `read_item_header` takes from
    // `dos_time`. For a time field of 0x6B4A it is 0x6B.
    header.check_byte = uint8_t(dos >> 8);
    put16(out, dos & 0xFFFF);
    put16(out, dos >> 16);
    put32(out, header.crc);
    put32(out, Field32(header.compressed_size, zip64 >= 16));
    put32(out, Field32(header.uncompressed_size, zip64 >= 8));
    put16(out, name.size());
    put16(out, header.extras.size());
}

// Reads the Zip64 extra. Values stand in order, one for each saturated field; an extra longer than those need
// is this toolkit's own fixed layout, read by position.
void ReadZip64(nio::input& in, item_header& header, uint64_t length) {
    // Tells the caller that a data descriptor after this item has 8-byte sizes; the reader passes
    // it on as `wide`.
    header.zip64_extra_seen = true;
    bool sizeU = header.uncompressed_size == kSaturated32;
    bool sizeC = header.compressed_size == kSaturated32;
    // A local header has no offset or disk field, so values left in `header` must not count as
    // saturated ones.
    bool offset = header.central && header.local_header_offset == kSaturated32;
    bool disk = header.central && header.disk_number_start == kSaturated16;
    // With only the offset saturated this is 8, and an extra of 8 bytes is read as the offset.
    // With only the uncompressed size saturated and an extra of 28 bytes, the length exceeds the 8
    // needed and the values are taken by position instead.
    uint64_t needed = 8 * (sizeU + sizeC + offset) + 4 * disk;
    if (length > needed) {
        if (length >= 8) {
            // Each value is read even when its field was not saturated, to keep the position right
            // for the next; the header's own value then stands.
            uint64_t v = get64(in);
            if (sizeU)
                header.uncompressed_size = v;
        }
        if (length >= 16) {
            uint64_t v = get64(in);
            if (sizeC)
                header.compressed_size = v;
        }
        if (length >= 24) {
            uint64_t v = get64(in);
            if (offset || header.local_header_offset == kSaturated32)
                header.local_header_offset = v;
        }
        if (length >= 28) {
            uint32_t v = get32(in);
            if (disk)
                header.disk_number_start = v;
        }
        return;
    }
    if (sizeU)
        header.uncompressed_size = get64(in);
    if (sizeC)
        header.compressed_size = get64(in);
    if (offset)
        header.local_header_offset = get64(in);
    if (disk)
        header.disk_number_start = get32(in);
}

// `utf8`: the name is known to be UTF-8 whatever the host, else a host other than Unix wrote it in code page 437.
// A Unix host's bytes stay as they are, as they were the names of its files.
void ShapeName(item_header& header, std::string raw, bool utf8) {
    // The conversion comes first, so that the tests for slashes below and the name kept in the
    // header are all on UTF-8 text.
    if (header.host_system != host::kUnix && !utf8)
        raw = code_page_437_to_utf8(raw);
    // Sets the flag anew on each call, so a name from the Unicode extra decides it again. The DOS
    // folder bit counts only when the host is DOS.
    header.directory = (!raw.empty() && raw.back() == '/') ||
                       (header.host_system == host::kDos && (header.external_attributes & 0x10));
    // A backslash is taken for a separator only when the name holds no slash at all: "dir\sub\"
    // becomes the folder "dir/sub", while "dir/a\b" stays as it is. On a Unix host a backslash is
    // an ordinary character of the name.
    if (header.host_system != host::kUnix && raw.find('/') == std::string::npos) {
        if (!raw.empty() && raw.back() == '\\')
            header.directory = true;
        std::replace(raw.begin(), raw.end(), '\\', '/');
    }
    // Names in memory have no trailing slash; `directory` alone says what the item is, and
    // `StoredName` puts the slash back.
    while (!raw.empty() && raw.back() == '/')
        raw.pop_back();
    header.name = raw;
}

// The flag alone does not settle it: a flagged name that is not well-formed UTF-8 is still
// converted from code page 437 when the host is not Unix.
void ReadName(item_header& header, const std::string& raw) {
    // A name whose flag says UTF-8 is that on every host, as the writers of other systems set it for names beyond
    // their code page. Some writers of other hosts store UTF-8 without the flag, as 7-Zip reads them: a name of code
    // page 437 is well-formed UTF-8 only where a box or Greek letter is followed by an accented one, which no real
    // name holds, so a well-formed name beyond ASCII is taken for UTF-8.
    ShapeName(header, raw, ((header.flags & flag::kUtf8Name) || AnyHighBit(raw)) && is_utf8(raw));
}

// `raw` must be the name field's bytes before any conversion, because the extra's CRC was taken
// over those. If the version, the CRC or the encoding does not fit, the name shaped before stays.
// Returning early leaves part of the extra unread, which `ReadExtras` makes good by seeking.
void ReadUnicodeName(nio::input& extras, item_header& header, uint16_t size, const std::string& raw) {
    constexpr uint16_t kHead = 5;  // version and CRC-32
    if (size <= kHead || get(extras, 1) != kUnicodeNameVersion)
        return;
    const uint32_t crc = get32(extras);
    std::string name = get_text(extras, size - kHead);
    if (crc == crc::update_crc32(0, raw.data(), raw.size()) && is_utf8(name))
        ShapeName(header, name, true);
}

// Returns 0 when there is no usable time. `at` counts the bytes used and never passes `size`, so
// `size - at` cannot wrap. In the usual extra of 32 bytes, 4 are reserved and 4 are the tag and
// length, which leaves 24 for the three times; the first is the one returned.
uint64_t ReadNtfsModificationTime(nio::input& extras, uint16_t size) {
    constexpr uint16_t kReserved = 4;
    uint64_t at = kReserved;
    if (size < kReserved)
        return 0;
    get32(extras);
    while (size - at >= 4) {
        uint16_t tag = get16(extras);
        uint16_t length = get16(extras);
        at += 4;
        if (length > size - at)
            return 0;
        if (tag == kNtfsTimesTag && length >= kNtfsTimesSize)
            return get64(extras);
        // Another tag's data is read and dropped to reach the next tag.
        get_text(extras, length);
        at += length;
    }
    return 0;
}

uint64_t ReadUnixModificationTime(nio::input& extras, uint16_t size) {
    // Five bytes are the flags and one time. Without bit 0 the bytes that follow, if any, are some
    // other time, so they are not read.
    if (size < 5 || !(get(extras, 1) & kUnixModificationFlag))
        return 0;
    // The cast to `int32_t` keeps the sign: 0xFFFFFFFF is one second before 1970, not a date in
    // 2106.
    const int64_t seconds = int32_t(get32(extras));
    return uint64_t(int64_t(fs::time::kEpoch1970) + seconds * int64_t(fs::time::kTicksPerSecond));
}

// Loads all extras into `header.extras` first and walks them there, so `in` ends up right after
// them whatever the single readers consume. `raw_name` is the name field as stored, for the
// Unicode name's CRC.
void ReadExtras(nio::input& in, item_header& header, uint64_t length, const std::string& raw_name) {
    header.extras.resize(length);
    if (in.read_fully(header.extras.data(), length) != length)
        Bad("input is too short for zip item header");
    nio::block<true>& extras = header.extras;
    extras.seek(0);
    uint64_t at = 0;
    uint64_t ntfs_time = 0, unix_time = 0;
    // An entry needs 4 bytes for its id and size. One to three bytes left over, or an entry that
    // claims more than is there, end the walk without an error, and what was read so far counts.
    while (length - at >= 4) {
        // Each entry is sought by its own start, so a reader that stops early or an id that is
        // skipped cannot shift the next one.
        extras.seek(at);
        uint16_t id = get16(extras);
        uint16_t size = get16(extras);
        uint64_t next = at + 4 + size;
        if (next > length)
            break;
        switch (id) {
            case kExtraZip64: ReadZip64(extras, header, size); break;
            case kExtraStrong: {
                extra_0017 strong;
                read_extra_0017(extras, strong, size);
                // The extra names an algorithm, but only the header's flag says that the item is
                // enciphered at all.
                if (header.flags & flag::kEncrypted)
                    header.encryption = strong.algorithm_id;
                break;
            }
            case kExtraAes: {
                extra_9901 aes;
                read_extra_9901(extras, aes, size);
                header.aes_version = aes.vendor_version;
                header.aes_key_size = uint64_t(aes.strength) * 8 + 8;
                // Replaces `kAesMarker` by the real method. `read_item_header` has to derive
                // `encryption` from the marker before this runs.
                header.method = aes.actual_method;
                break;
            }
            case kExtraUnicodeName: ReadUnicodeName(extras, header, size, raw_name); break;
            case kExtraNtfsTimes: ntfs_time = ReadNtfsModificationTime(extras, size); break;
            case kExtraUnixTimes: unix_time = ReadUnixModificationTime(extras, size); break;
            // Sets the name alone; whether the item is a folder still follows from the stored
            // name.
            case kExtraName: {
                extra_a2a2 name;
                read_extra_a2a2(extras, name, size);
                if (!name.name.empty())
                    header.name = name.name;
                break;
            }
            default: break;
        }
        at = next;
    }
    // The finest time wins; 0 in either is no time.
    if (uint64_t exact = ntfs_time ? ntfs_time : unix_time)
        header.time = fs::time(exact);
    extras.seek(0);
}

}  // namespace

// Starts with an empty block and leaves the copying to the assignment, so that there is one list
// of members to keep up.
item_header::item_header(const item_header& other) : extras(0) {
    *this = other;
}

// Copies member by member, so a member added to `item_header` must be added here as well.
// Otherwise copies, such as the one `write_item_header` works on, go without its value. The extras
// are copied as bytes into a block of this header's own.
item_header& item_header::operator=(const item_header& other) {
    if (this == &other)
        return *this;
    central = other.central;
    directory = other.directory;
    test_mode = other.test_mode;
    host_system = other.host_system;
    version_made_by = other.version_made_by;
    version_needed = other.version_needed;
    flags = other.flags;
    method = other.method;
    time = other.time;
    check_byte = other.check_byte;
    crc = other.crc;
    compressed_size = other.compressed_size;
    uncompressed_size = other.uncompressed_size;
    name = other.name;
    disk_number_start = other.disk_number_start;
    internal_attributes = other.internal_attributes;
    external_attributes = other.external_attributes;
    local_header_offset = other.local_header_offset;
    comment = other.comment;
    split_signature_seen = other.split_signature_seen;
    marker_seen = other.marker_seen;
    extras.resize(other.extras.size());
    std::copy(other.extras.data(), other.extras.data() + other.extras.size(), extras.data());
    encryption = other.encryption;
    aes_version = other.aes_version;
    aes_key_size = other.aes_key_size;
    zip64_extra_seen = other.zip64_extra_seen;
    local_zip64 = other.local_zip64;
    return *this;
}

// Reads a local or a central header, whichever comes, and says which in `central`. A local header
// has no host, attributes, offset or disk number, so these keep what the caller's header held, and
// the name is shaped by that host.
void read_item_header(nio::input& in, item_header& header) {
    header.split_signature_seen = header.marker_seen = false;
    header.zip64_extra_seen = false;
    uint32_t sig = 0;
    bool whole = get_signature(in, sig);
    // The descriptor's signature doubles as the marker at the front of a split archive, so here it
    // is stepped over like the spanning marker, and a header has to follow.
    if (whole && sig == signature::kDescriptor)
        header.split_signature_seen = true;
    if (!header.split_signature_seen && !whole)
        Bad("bad zip item header");
    if (header.split_signature_seen || sig == signature::kSpanningMarker) {
        header.marker_seen = true;
        if (!get_signature(in, sig))
            Bad("bad zip item header");
    }
    // A digital signature may stand before the header; its 16-bit length tells how much to skip.
    if (sig == signature::kDigitalSignature) {
        nio::skip(in, get16(in));
        if (!get_signature(in, sig))
            Bad("bad zip item header");
    }
    if (sig == signature::kCentral) {
        // Such markers belong at the front of an archive, where a local header follows, not a
        // directory entry.
        if (header.marker_seen)
            Bad("bad zip item header");
        header.central = true;
        header.version_made_by = uint8_t(get(in, 1));
        header.host_system = uint8_t(get(in, 1));
    } else if (sig == signature::kLocal) {
        header.central = false;
    } else {
        Bad("bad zip item header");
    }
    header.version_needed = get16(in);
    header.flags = get16(in);
    header.method = get16(in);
    // Derived while `method` still holds the marker. `ReadExtras` may later put a strong
    // encryption algorithm's id in its place.
    header.encryption = !(header.flags & flag::kEncrypted)    ? encryption::kNone
                        : header.method == method::kAesMarker ? encryption::kAes
                                                              : encryption::kTraditional;
    uint16_t dos_time = get16(in);
    uint16_t dos_date = get16(in);
    header.time.set_dos(dos_date, dos_time);
    header.check_byte = uint8_t(dos_time >> 8);
    uint32_t crc = get32(in);
    // A writer that puts the CRC in a descriptor after the data leaves this field 0, so 0 does not
    // overwrite a CRC the header already has.
    if (crc != 0)
        header.crc = crc;
    header.compressed_size = get32(in);
    header.uncompressed_size = get32(in);
    uint16_t name_length = get16(in);
    uint16_t extra_length = get16(in);
    uint16_t comment_length = 0;
    if (header.central) {
        comment_length = get16(in);
        header.disk_number_start = get16(in);
        header.internal_attributes = get16(in);
        header.external_attributes = get32(in);
        header.local_header_offset = get32(in);
    }
    // The name comes after the attributes, whose folder bit `ShapeName` tests, and before the
    // extras, whose names take precedence over it. The stored bytes are kept for the CRC test of
    // the Unicode name.
    const std::string raw_name = get_text(in, name_length);
    ReadName(header, raw_name);
    ReadExtras(in, header, extra_length, raw_name);
    header.comment = comment_length ? get_text(in, comment_length) : std::string();
}

// The number of bytes that `write_item_header_local` would write for this header: 30 fixed ones,
// the stored name and the extras. An item "a.txt" without extras takes 35. It rebuilds
// `header.extras` on the way.
uint64_t local_header_size(const item_header& header) {
    int zip64 = Zip64Length(header, true);
    BuildExtras(header, true, zip64);
    return 30 + StoredName(header).size() + header.extras.size();
}

// Matters for the descriptor after the data: its sizes take 8 bytes each when the local header has
// the extra, and a reader has nothing else to tell the width by.
bool local_header_has_zip64(const item_header& header) {
    return Zip64Length(header, true) != 0;
}

// The name is made first, so one that is too long throws before a byte is written. The extras
// written last are those `WriteCommon` has just built.
void write_item_header_local(nio::output& out, const item_header& header) {
    std::string name = StoredName(header);
    put32(out, signature::kLocal);
    WriteCommon(out, header, true, name);
    out.write(name.data(), name.size());
    out.write(header.extras.data(), header.extras.size());
}

void write_item_header(nio::output& out, const item_header& header) {
    if (header.comment.size() > 65535)
        Bad("zip item comment is too long");
    // The central header's name and extras follow the host it states.
    item_header central = header;
    // Changed before the name is made: the host decides how the name is stored, whether the UTF-8
    // flag is set and whether the name gets an extra.
    if (header.test_mode)
        central.host_system = host::kDos;
    std::string name = StoredName(central);
    int zip64 = Zip64Length(central, false);
    bool big = central.uncompressed_size > 0xFFFFFFFEull || central.compressed_size > 0xFFFFFFFEull ||
               central.local_header_offset > 0xFFFFFFFEull || central.disk_number_start > 0xFFFE;
    uint8_t made_by = big ? 45 : central.method == method::kDeflate64 ? 21 : 20;
    put32(out, signature::kCentral);
    put(out, header.test_mode ? 0 : made_by, 1);
    put(out, central.host_system, 1);
    WriteCommon(out, central, false, name);
    put16(out, central.comment.size());
    put16(out, zip64 >= 28 || central.disk_number_start > 0xFFFE ? kSaturated16 : central.disk_number_start);
    put16(out, central.internal_attributes);
    uint32_t attributes = central.external_attributes;
    // Fixed values, one for folders and one for files, keep the output in test mode independent of
    // the source's attributes.
    if (header.test_mode)
        attributes = central.directory ? 0x41FF0010u : 0x81B60020u;
    put32(out, attributes);
    put32(out, Field32(central.local_header_offset, zip64 >= 24));
    out.write(name.data(), name.size());
    out.write(central.extras.data(), central.extras.size());
    out.write(central.comment.data(), central.comment.size());
    // `WriteCommon` worked on the copy, so what it derived is handed back to the caller's header,
    // as a local write would have left it.
    header.check_byte = central.check_byte;
    header.extras.resize(central.extras.size());
    std::copy(central.extras.data(), central.extras.data() + central.extras.size(), header.extras.data());
}

// `wide` must come from the item's header, as the descriptor does not state its own width: after
// the signature it takes 20 bytes when wide, else 12.
void read_data_descriptor(nio::input& in, data_descriptor& descriptor, bool wide) {
    char raw[4];
    if (in.read_fully(raw, 4) != 4)
        Bad("unexpected end of input in zip::read_data_descriptor");
    uint32_t sig = uint32_t((unsigned char)raw[0]) | uint32_t((unsigned char)raw[1]) << 8 |
                   uint32_t((unsigned char)raw[2]) << 16 | uint32_t((unsigned char)raw[3]) << 24;
    // The signature is optional. Without it the four bytes are already the CRC and go back to be
    // read as such.
    if (sig != signature::kDescriptor)
        in.unread(raw, 4);
    descriptor.crc = get32(in);
    descriptor.compressed_size = wide ? get64(in) : get32(in);
    descriptor.uncompressed_size = wide ? get64(in) : get32(in);
}

// Writes wide sizes when asked to, and also when a size would not fit in 32 bits: 24 bytes in all,
// else 16.
void write_data_descriptor(nio::output& out, const data_descriptor& descriptor) {
    bool wide =
        descriptor.wide || descriptor.compressed_size >= kSaturated32 || descriptor.uncompressed_size >= kSaturated32;
    put32(out, signature::kDescriptor);
    put32(out, descriptor.crc);
    put(out, descriptor.compressed_size, wide ? 8 : 4);
    put(out, descriptor.uncompressed_size, wide ? 8 : 4);
}

void read_end_header(nio::input& in, end_header& header) {
    uint32_t sig = 0;
    if (!get_signature(in, sig) || sig != signature::kEnd)
        Bad("bad zip end header");
    header.disk_number = get16(in);
    header.central_disk = get16(in);
    header.disk_entries = get16(in);
    header.total_entries = get16(in);
    header.central_size = get32(in);
    header.central_offset = get32(in);
    header.comment = get_text(in, get16(in));
}

void write_end_header(nio::output& out, const end_header& header) {
    if (header.comment.size() > 65535)
        Bad("zip file comment is too long");
    put32(out, signature::kEnd);
    put16(out, header.disk_number);
    put16(out, header.central_disk);
    put16(out, header.disk_entries);
    put16(out, header.total_entries);
    put32(out, header.central_size);
    put32(out, header.central_offset);
    put16(out, header.comment.size());
    out.write(header.comment.data(), header.comment.size());
}

// `header_size` counts what follows the size field itself. The fields up to the central offset
// make 2+2+4+4+8+8+8+8 = 44 bytes, and anything beyond is skipped. The test against 44 also keeps
// the subtraction at the end from wrapping.
void read_end_64_header(nio::input& in, end_64_header& header) {
    uint32_t sig = 0;
    if (!get_signature(in, sig) || sig != signature::kEnd64)
        Bad("bad zip64 end header");
    header.header_size = get64(in);
    if (header.header_size < 44)
        Bad("bad zip64 end header");
    header.version_made_by = get16(in);
    header.version_needed = get16(in);
    header.disk_number = get32(in);
    header.central_disk = get32(in);
    header.disk_entries = get64(in);
    header.total_entries = get64(in);
    header.central_size = get64(in);
    header.central_offset = get64(in);
    nio::skip(in, header.header_size - 44);
}

void write_end_64_header(nio::output& out, const end_64_header& header) {
    put32(out, signature::kEnd64);
    put64(out, 44);
    put16(out, header.version_made_by);
    put16(out, header.version_needed);
    put32(out, header.disk_number);
    put32(out, header.central_disk);
    put64(out, header.disk_entries);
    put64(out, header.total_entries);
    put64(out, header.central_size);
    put64(out, header.central_offset);
}

void read_end_64_locator(nio::input& in, end_64_locator& locator) {
    uint32_t sig = 0;
    if (!get_signature(in, sig) || sig != signature::kEnd64Locator)
        Bad("bad zip64 end locator");
    locator.end_64_disk = get32(in);
    locator.end_64_offset = get64(in);
    locator.total_disks = get32(in);
}

// The record is always 4+4+8+4 = 20 bytes, which is how `read_end_header_group` finds it in front
// of the end record.
void write_end_64_locator(nio::output& out, const end_64_locator& locator) {
    put32(out, signature::kEnd64Locator);
    put32(out, locator.end_64_disk);
    put64(out, locator.end_64_offset);
    put32(out, locator.total_disks);
}

namespace {

// Where the Zip64 end record stands: where the locator says, or, when bytes put in front of the archive have moved
// it and the locator's offset holds no such record, right in front of the locator, where every writer puts it.
uint64_t Zip64EndRecordPlace(nio::input& in, uint64_t stated, uint64_t locator_at) {
    // The 44 counted bytes with the signature and the size field, 4+8, in front.
    constexpr uint64_t kBareRecord = 56;
    // The stated offset is kept unless a record stands right before the locator and none where
    // stated. With a stub of 500 bytes in front, a record written at 1000 now lies at 1500 and its
    // locator at 1556: nothing is found at 1000, but 1556 - 56 holds the signature, so 1500 is
    // returned.
    if (locator_at < kBareRecord || stated >= locator_at - kBareRecord || signature_at(in, stated, signature::kEnd64) ||
        !signature_at(in, locator_at - kBareRecord, signature::kEnd64))
        return stated;
    return locator_at - kBareRecord;
}

}  // namespace

// Finds the end record from the back of a seekable input, merges in the Zip64 values and returns
// where the first of the end records begins: the Zip64 one if it was used, else the plain one. The
// central directory has to end there, which the reader's checks build on.
uint64_t read_end_header_group(nio::input& in, end_header_group& group) {
    constexpr int64_t kRecord = 22;
    int64_t size = in.size();
    if (size < kRecord)
        Bad("cannot locate the zip end header group");
    // Without an archive comment the record is exactly the last 22 bytes, which saves the search.
    uint64_t at = uint64_t(size - kRecord);
    uint32_t sig = 0;
    if (!in.seek(at) || !get_signature(in, sig) || sig != signature::kEnd) {
        // The comment's length has 16 bits, so the record starts at most 65535 + 22 bytes before
        // the end.
        int64_t tail = std::min<int64_t>(size, 65535 + kRecord);
        std::string bytes(size_t(tail), '\0');
        in.seek(uint64_t(size - tail));
        bytes.resize(in.read_fully(bytes.data(), bytes.size()));
        int64_t found = -1;
        // Goes backwards, so the match nearest the end wins, and starts where the 22 fixed bytes
        // still fit. In an archive of 1000 bytes with a comment of 10 it is found at 968.
        for (int64_t i = int64_t(bytes.size()) - kRecord; i >= 0; --i)
            if (bytes.compare(size_t(i), 4, "PK\5\6", 4) == 0) {
                found = i;
                break;
            }
        if (found < 0)
            Bad("cannot locate the zip end header group");
        // `found` counts from the start of the tail, not of the input.
        at = uint64_t(size - tail + found);
    }
    in.seek(at);
    end_header end;
    read_end_header(in, end);
    // Clears what a reused group held; without a Zip64 locator, `end_64_disk` and `total_disks`
    // keep their defaults.
    group = end_header_group();
    group.disk_number = end.disk_number;
    group.central_disk = end.central_disk;
    group.disk_entries = end.disk_entries;
    group.total_entries = end.total_entries;
    group.central_size = end.central_size;
    group.central_offset = end.central_offset;
    group.comment = end.comment;
    // One saturated field is enough to need the Zip64 records, but below only the saturated fields
    // are replaced; the others count as they stand.
    bool saturated = end.disk_number == kSaturated16 || end.central_disk == kSaturated16 ||
                     end.disk_entries == kSaturated16 || end.total_entries == kSaturated16 ||
                     end.central_size == kSaturated32 || end.central_offset == kSaturated32;
    if (!saturated)
        return at;
    // The locator takes the 20 bytes right before the end record; without this test the
    // subtraction would wrap.
    if (at < 20)
        Bad("bad zip64 end locator");
    in.seek(at - 20);
    end_64_locator locator;
    read_end_64_locator(in, locator);
    uint64_t end64_at = Zip64EndRecordPlace(in, locator.end_64_offset, at - 20);
    if (!in.seek(end64_at))
        Bad("bad zip64 end header");
    end_64_header end64;
    read_end_64_header(in, end64);
    if (end.disk_number == kSaturated16)
        group.disk_number = end64.disk_number;
    if (end.central_disk == kSaturated16)
        group.central_disk = end64.central_disk;
    if (end.disk_entries == kSaturated16)
        group.disk_entries = end64.disk_entries;
    if (end.total_entries == kSaturated16)
        group.total_entries = end64.total_entries;
    if (end.central_size == kSaturated32)
        group.central_size = end64.central_size;
    if (end.central_offset == kSaturated32)
        group.central_offset = end64.central_offset;
    group.end_64_disk = locator.end_64_disk;
    group.total_disks = locator.total_disks;
    return end64_at;
}

void write_end_header_group(nio::output& out, const end_header_group& group) {
    // The limits are one below the saturated values: exactly 65535 entries already need Zip64,
    // since that number in the plain record sends the reader there.
    bool zip64 = group.disk_number > 0xFFFE || group.central_disk > 0xFFFE || group.disk_entries > 0xFFFE ||
                 group.total_entries > 0xFFFE || group.central_size > 0xFFFFFFFEull ||
                 group.central_offset > 0xFFFFFFFEull;
    if (zip64) {
        // Taken before the record is written, as the locator has to point to the record's start.
        // It is the output's own position, so the archive's offsets must count from the same
        // origin.
        uint64_t at = uint64_t(out.tell());
        end_64_header end64;
        end64.disk_number = group.disk_number;
        end64.central_disk = group.central_disk;
        end64.disk_entries = group.disk_entries;
        end64.total_entries = group.total_entries;
        end64.central_size = group.central_size;
        end64.central_offset = group.central_offset;
        write_end_64_header(out, end64);
        end_64_locator locator;
        locator.end_64_disk = group.end_64_disk;
        locator.end_64_offset = at;
        locator.total_disks = group.total_disks;
        write_end_64_locator(out, locator);
    }
    end_header end;
    // Clamped rather than cut off: 70000 entries become 65535, which marks the field as saturated,
    // where a plain cast would give a believable 4464.
    end.disk_entries = uint16_t(std::min<uint64_t>(group.disk_entries, kSaturated16));
    end.total_entries = uint16_t(std::min<uint64_t>(group.total_entries, kSaturated16));
    end.central_size = uint32_t(std::min<uint64_t>(group.central_size, kSaturated32));
    end.central_offset = uint32_t(std::min<uint64_t>(group.central_offset, kSaturated32));
    end.comment = group.comment;
    write_end_header(out, end);
}

void read_extra_0017(nio::input& in, extra_0017& extra, uint64_t length) {
    // Only format 2 is known; in another, the fields after it might mean something else.
    if (get16(in) != 2)
        Bad("unknown zip strong encryption format");
    extra.algorithm_id = get16(in);
    extra.bit_length = get16(in);
    extra.encryption_flags = get16(in);
    // The four fields read make 8 bytes; data after them is of no use here and is skipped.
    if (length > 8)
        nio::skip(in, length - 8);
}

void write_extra_0017(nio::output& out, const extra_0017& extra) {
    put16(out, kExtraStrong);
    put16(out, 8);
    put16(out, 2);
    put16(out, extra.algorithm_id);
    put16(out, extra.bit_length);
    put16(out, extra.encryption_flags);
}

// The fields take 2+2+1+2 = 7 bytes. Bytes beyond those are left unread, as `ReadExtras` seeks to
// the next extra by its size.
void read_extra_9901(nio::input& in, extra_9901& extra, uint64_t length) {
    if (length < 7)
        Bad("zip extra data cannot be fully read");
    extra.vendor_version = get16(in);
    extra.vendor_id = get16(in);
    extra.strength = uint8_t(get(in, 1));
    extra.actual_method = get16(in);
}

void write_extra_9901(nio::output& out, const extra_9901& extra) {
    put16(out, kExtraAes);
    put16(out, 7);
    put16(out, extra.vendor_version);
    put16(out, extra.vendor_id);
    put(out, extra.strength, 1);
    put16(out, extra.actual_method);
}

// The extra is a row of entries, each with a two-letter tag, a 16-bit size and its data. "u8"
// holds the UTF-8 name, the last one counting if there are several; other tags are read and
// dropped. Entries must fill the extra exactly: an overlong one or one to three bytes at the end
// throw.
void read_extra_a2a2(nio::input& in, extra_a2a2& extra, uint64_t length) {
    uint64_t left = length;
    while (left > 3) {
        std::string tag = get_text(in, 2);
        uint16_t size = get16(in);
        left -= 4;
        if (size > left)
            Bad("bad zip extra data");
        std::string data = get_text(in, size);
        left -= size;
        if (tag == "u8")
            extra.name = data;
    }
    if (left > 0)
        Bad("zip extra data cannot be fully read");
}

void write_extra_a2a2(nio::output& out, const extra_a2a2& extra) {
    put16(out, kExtraName);
    // The 4 bytes are the entry's own tag and size: a name of 6 bytes gives an extra of 10.
    put16(out, extra.name.size() + 4);
    out.write("u8", 2);
    put16(out, extra.name.size());
    out.write(extra.name.data(), extra.name.size());
}

}  // namespace zip
