// Seeds of the archive reader and the decoders: streams our own compressors write, archives the plain functions
// write with each method and cipher, and small hand-made legacy streams.

#include <string>

#include "archive/codec/bzip2_output.h"
#include "archive/codec/deflate_compressor.h"
#include "archive/codec/ppmd_codec.h"
#include "archive/nrzip/nrzip.h"
#include "fuzz/seeds/seed_maker.h"
#include "tests/archive/support/memory_channels.h"
#include "tests/support/temp_dir.h"

namespace {

using archive_test::string_input;
using archive_test::string_output;

// Small seeds make fast fuzzing: a few kilobytes of text, runs and noise.
std::string Sample(uint32_t seed) {
    return archive_test::mixed_data(3000, seed);
}

// The extra arguments follow the two streams into the compressor's constructor, so their number
// and order are those of the Compressor named by the caller.
template <class Compressor, class... Args>
std::string Compressed(const std::string& data, Args... args) {
    string_input in(data);
    string_output out;
    Compressor(in, out, args...).run();
    return out.data;
}

std::string Bzip2(const std::string& data, int level) {
    string_output out;
    bzip2::output packed(out, level);
    // The calls must come in this order, and out.data is read only after end() has finished the
    // stream.
    packed.begin();
    packed.write(data.data(), data.size());
    packed.end();
    return out.data;
}

void Inflate(const SeedFolder& seeds) {
    // With no input, the stream is only what the compressor writes around its data.
    seeds.Add("empty.deflate", Compressed<deflate::compressor>("", 15, 5, true));
    seeds.Add("level1.deflate", Compressed<deflate::compressor>(Sample(1), 15, 1, true));
    seeds.Add("level9.deflate", Compressed<deflate::compressor>(Sample(2), 15, 9, true));
    seeds.Add("optimal.deflate", Compressed<deflate::compressor>(Sample(3), 15, 12, true));
}

void Inflate64(const SeedFolder& seeds) {
    seeds.Add("level6.deflate64", Compressed<deflate::compressor>(Sample(4), 16, 6, true));
    seeds.Add("own.deflate", Compressed<deflate::compressor>(Sample(5), 20, 6, false));
}

void Bzip2Seeds(const SeedFolder& seeds) {
    seeds.Add("text.bz2", Bzip2(Sample(6), 1));
    // The first stage of bzip2 codes a long run as four equal bytes and a count byte, so 5000
    // equal bytes take many such groups; the final b ends the last run.
    seeds.Add("runs.bz2", Bzip2(std::string(5000, 'a') + "b", 1));
    // Two whole streams end to end: a reader that goes on after the first must take a new header,
    // with another block size.
    seeds.Add("two.bz2", Bzip2("first", 1) + Bzip2("second", 9));
}

void Ppmd(const SeedFolder& seeds) {
    // Across the three seeds the last argument takes the values 0, 1 and 2, PPMd's ways to go on
    // when its model memory is full: restart, cut off and freeze.
    seeds.Add("order2.ppmd", Compressed<ppmdi::compressor>(Sample(7), 1, 2, 0));
    seeds.Add("order8.ppmd", Compressed<ppmdi::compressor>(Sample(8), 1, 8, 1));
    seeds.Add("freeze.ppmd", Compressed<ppmdi::compressor>(Sample(9), 1, 16, 2));
}

// The option byte first (see legacy_codec.h), then the stream.
void Shrink(const SeedFolder& seeds) {
    // Nine-bit codes, least significant bit first: 'a', 'b', 257 ("ab"), 259 (the code being defined).
    seeds.Add("codes.shrink", std::string("\x01", 1) + std::string("\x61\x00\x0a\x04\x0c\x30\x00", 7));
}

void Reduce(const SeedFolder& seeds) {
    // Empty follower sets for every byte, then literal bytes.
    std::string stream(256 * 6 / 8, '\0');
    // The 256 set sizes of six zero bits fill exactly 192 bytes, so the literals start on a byte
    // boundary. After a byte with no followers the next one is stored as eight plain bits, which
    // is why the text can be appended as it stands.
    stream += "literal bytes";
    seeds.Add("plain.reduce", std::string("\x01", 1) + stream);
}

void Implode(const SeedFolder& seeds) {
    // The length must be given, since a string built from the pointer alone would end at the
    // leading zero byte. It has to match the number of bytes written here.
    seeds.Add("short.implode", std::string("\x00\x01\x11\x22\x33\x44\x55", 7));
}

void Dcl(const SeedFolder& seeds) {
    // Uncoded literals, a 4 KiB dictionary, then the end code.
    seeds.Add("literals.dcl", std::string("\x00\x06\x00\x01\x80\x7f\xff\x01", 8));
}

// Archives of every method, with `encryption` (the password target's seeds) or without.
void ArchivesOf(const SeedFolder& seeds, bool encrypted) {
    struct Kind {
        const char* name;
        int method, level, encryption;
    } const kinds[] = {{"stored.zip", kNRZipStored, 0, kNRZipNoEncryption},
                       {"deflate.zip", kNRZipDeflate, 5, kNRZipNoEncryption},
                       {"deflate64.zip", kNRZipDeflate64, 5, kNRZipNoEncryption},
                       {"bzip2.zip", kNRZipBzip2, 5, kNRZipNoEncryption},
                       {"ppmd.zip", kNRZipPpmd, 1, kNRZipNoEncryption},
                       {"traditional.zip", kNRZipDeflate, 5, kNRZipTraditional},
                       {"aes256.zip", kNRZipDeflate, 5, kNRZipAes256}};
    // The archives are written beside the story folder and not in it, so no archive packs an
    // earlier one.
    const TempDir folder;
    folder.Write("story/page.txt", Sample(10));
    folder.Write("story/empty.txt", "");
    folder.Write("story/pictures/one.bin", archive_test::noise(500));
    for (const Kind& kind : kinds) {
        // A kind is skipped when its encryption does not match the request: false leaves the five
        // plain archives, true the traditional and AES ones.
        if ((kind.encryption != kNRZipNoEncryption) != encrypted)
            continue;
        const std::string path = folder.Path(kind.name);
        NRZipHandle archive = nullptr;
        // The password is passed for every kind, but the last argument of NRZipAddPath is true
        // only for the encrypted ones. The && chain finishes an archive only after it was created
        // and filled.
        if (NRZipArchiveCreate(path.c_str(), true, kind.method, kind.level, "secret", kind.encryption, &archive) &&
            NRZipAddPath(archive, folder.Path("story").c_str(), folder.Path().c_str(),
                         kind.encryption != kNRZipNoEncryption))
            NRZipArchiveFinish(archive, nullptr);
        seeds.AddFile(kind.name, path);
    }
}

// Constructing these objects during static initialisation registers the seeds, so no other code
// here calls the functions above.
const SeedRegistration kInflate("inflate", Inflate);
const SeedRegistration kInflate64("inflate64", Inflate64);
const SeedRegistration kBzip2("bzip2", Bzip2Seeds);
const SeedRegistration kPpmd("ppmd", Ppmd);
const SeedRegistration kShrink("shrink", Shrink);
const SeedRegistration kReduce("reduce", Reduce);
const SeedRegistration kImplode("implode", Implode);
const SeedRegistration kDcl("dcl", Dcl);
// A registration takes a function of the folder alone, so the lambdas fix the flag; the two
// targets share ArchivesOf but get no archive in common.
const SeedRegistration kArchives("zip_archive", [](const SeedFolder& seeds) { ArchivesOf(seeds, false); });
const SeedRegistration kPasswordArchives("zip_password", [](const SeedFolder& seeds) { ArchivesOf(seeds, true); });

}  // namespace
