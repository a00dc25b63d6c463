/*
 * Writes the data of one item: takes its CRC, compresses it, enciphers it if asked, and records
 * the CRC and sizes in the header. Data comes in by begin, write and end, or by pump, which pulls
 * a whole source through a compressing run and falls back on those three calls for methods without
 * one. Both ways open with _begin_encryption, which notes the start offset, and close with
 * _finish, which measures from it.
 */
#include "archive/zip/output.h"

#include "archive/basic/exception.h"
#include "archive/fs/random_name.h"
#include "archive/nio/sudo_input.h"
#include "archive/zip/codecs.h"
#include "archive/zip/item_encryption.h"

namespace zip {

namespace {

constexpr uint64_t kTestSeed = 0x5A17C0DE;  // test mode's fixed seed, so that equal input gives equal archives

}  // namespace

output::output(nio::output& raw, item_header& header, std::string passphrase, int param, int level, bool test_mode)
    : nio::filter_output(raw),
      fRaw(raw),
      fHeader(header),
      fPassphrase(std::move(passphrase)),
      fParam(param),
      fLevel(level),
      fTestMode(test_mode),
      fWideDescriptor(local_header_has_zip64(header)) {}

output::~output() {
    // A chain that did not end (a failure on the way) must stop its codec threads.
    if (fCompressor)
        fCompressor->abandon();
}

void output::_make_salt(nio::block<true>& salt, bool test_mode) {
    if (test_mode) {
        nio::sudo_input random(kTestSeed);
        random.read(salt.data(), salt.size());
        return;
    }
    fs::secure_random(salt.data(), salt.size());
}

nio::output& output::_begin_encryption() {
    if (fHeader.method == uint32_t(-1))
        fHeader.method = method::kDeflated;
    fWritten = 0;
    // Noted before the salt or the 12-byte header goes out, so that the compressed size counts
    // them.
    fStart = uint64_t(fRaw.tell());
    if (fHeader.encryption == encryption::kNone)
        return fRaw;
    fEncryption = std::make_unique<encryption_stage>();
    return fEncryption->begin(fRaw, fHeader, fPassphrase, fTestMode, &output::_make_salt);
}

void output::pump(nio::input& source) {
    // The default is settled here as well as in _begin_encryption, because the choice of path
    // below needs the method first.
    if (fHeader.method == uint32_t(-1))
        fHeader.method = method::kDeflated;
    nio::digest_input<crc::crc32> plain(source);
    if (!compresses_by_run(fHeader.method)) {
        begin();
        std::unique_ptr<char[]> block(new char[65536]);
        while (size_t n = source.read(block.get(), 65536))
            write(block.get(), n);
        end();
        return;
    }
    std::unique_ptr<nio::transform> run =
        make_compressing_run(fHeader.method, plain, _begin_encryption(), fLevel, fParam, fHeader.uncompressed_size);
    plain.begin();
    run->run();
    plain.end();
    // This path does not go through write, so the count comes from the bytes pulled through plain.
    fWritten = uint64_t(plain.tell());
    _finish(plain.digester().result());
}

void output::begin() {
    nio::output* sink = &_begin_encryption();
    fCompressor = make_compressor(fHeader.method, *sink, fLevel, fParam);
    fCrc = std::make_unique<nio::digest_output<crc::crc32>>(*fCompressor);
    fCompressor->begin();
    fCrc->begin();
}

void output::write(const char* bytes, size_t n) {
    fCrc->write(bytes, n);
    fWritten += n;
}

void output::flush() {
    fCompressor->flush();
}

void output::end() {
    // Ending the compressor pushes out its last bytes, which must be through the cipher before
    // _finish ends that and measures the size.
    fCompressor->end();
    fCrc->end();
    fCompressor.reset();
    _finish(fCrc->digester().result());
}

void output::_finish(uint32_t crc) {
    fHeader.crc = crc;
    // Comes before tell(), so that the authentication code is counted: 100 stored bytes under a
    // 32-byte AES key give 16 + 2 + 100 + 10 = 128.
    if (fEncryption)
        fEncryption->end(fRaw, fHeader);
    fHeader.uncompressed_size = fWritten;
    fHeader.compressed_size = uint64_t(fRaw.tell()) - fStart;
    if (fHeader.flags & flag::kDescriptor)
        write_data_descriptor(fRaw, {fHeader.crc, fHeader.compressed_size, fHeader.uncompressed_size, fWideDescriptor});
}

}  // namespace zip
