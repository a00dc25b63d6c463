#include "archive/zip/input.h"

#include <charconv>
#include <string>

#include "archive/basic/exception.h"
#include "archive/zip/codecs.h"
#include "archive/zip/item_encryption.h"

namespace zip {

namespace {

constexpr uint64_t kTraditionalHeader = 12;
constexpr uint64_t kAesVerifier = 2;
constexpr uint64_t kAesCode = 10;

}  // namespace

input::input(nio::input& source, const item_header& header, std::string passphrase, const generic::data* locator)
    : nio::filter_input(source), fHeader(header), fPassphrase(std::move(passphrase)) {
    if (locator && locator->central_known)
        TakeCentralSizes(*locator);
    fSizeKnown = !(fHeader.flags & flag::kDescriptor) || fHeader.central;
}

void input::TakeCentralSizes(const generic::data& locator) {
    // A stream that could not seek leaves the CRC and sizes to a descriptor; the directory has them. What the local
    // header holds in their place is not the item's: zeros, or, from a writer that encrypts to a stream, the
    // modification time in the CRC's high bytes (the cipher's check byte for older readers) and sizes without the
    // cipher's header. Without a descriptor the local header's sizes must agree with the directory's, or the item's
    // extent is a lie.
    bool descriptor = fHeader.flags & flag::kDescriptor;
    if (!descriptor && (fHeader.compressed_size != locator.central_compressed_size ||
                        fHeader.uncompressed_size != locator.central_uncompressed_size))
        throw basic::item_format_exception("the sizes of zip item \"" + fHeader.name +
                                           "\" in its local header differ from those in the central directory");
    fHeader.compressed_size = locator.central_compressed_size;
    fHeader.uncompressed_size = locator.central_uncompressed_size;
    if (descriptor || fHeader.crc == 0)
        fHeader.crc = locator.central_crc;
    fHeader.central = true;
    // The two headers must agree on how the data is coded and whether it lies under a cipher, or one of them misreads
    // it.
    if (fHeader.method != locator.central_method)
        throw basic::item_format_exception("the method of zip item \"" + fHeader.name +
                                           "\" in its local header differs from that in the central directory");
    if (bool(fHeader.flags & flag::kEncrypted) != locator.central_encrypted)
        throw basic::item_format_exception("zip item \"" + fHeader.name + "\" is " +
                                           (locator.central_encrypted ? "encrypted" : "not encrypted") +
                                           " in the central directory, but its local header says otherwise");
}

input::~input() {
    if (fDecompressor)
        fDecompressor->abandon();
}

void input::_get_passphrase() {
    throw basic::passphrase_exception("bad zip passphrase");
}

uint64_t input::DataLength() const {
    uint64_t overhead = 0;
    if (fHeader.encryption == encryption::kTraditional)
        overhead = kTraditionalHeader;
    else if (fHeader.encryption == encryption::kAes)
        overhead = fHeader.aes_key_size / 2 + kAesVerifier + kAesCode;
    if (fHeader.compressed_size < overhead)
        throw basic::format_exception("zip item is shorter than its encryption header");
    return fHeader.compressed_size - overhead;
}

void input::begin() {
    // A strong-encryption record names a cipher this reader lacks: its data is no use to any stage here.
    if (fHeader.encryption != encryption::kNone && fHeader.encryption != encryption::kTraditional &&
        fHeader.encryption != encryption::kAes) {
        char id[8];
        char* end = std::to_chars(id, id + sizeof id, fHeader.encryption, 16).ptr;
        throw basic::item_format_exception("zip item \"" + fHeader.name +
                                           "\" is under strong encryption (algorithm 0x" + std::string(id, end) +
                                           "), which is not supported");
    }
    // No cipher's check can tell a missing passphrase from a wrong one: the traditional cipher's one-byte check lets
    // one stand-in in 256 through, and its data then fails as if damaged.
    if (fHeader.encryption != encryption::kNone && fPassphrase.empty())
        throw basic::passphrase_exception("the zip item is encrypted, and no passphrase was given");
    uint64_t length = UINT64_MAX;
    bool descriptor = (fHeader.flags & flag::kDescriptor) && !fHeader.central;
    if (!descriptor || fHeader.compressed_size != 0) {
        length = DataLength();
    } else if (fHeader.method == method::kStored) {
        length = fHeader.uncompressed_size;
    } else if (fHeader.method != method::kDeflated && fHeader.method != method::kDeflate64) {
        throw basic::format_exception("compressed_size required for non-deflate zip expansion");
    }
    nio::input* current = fSource;
    if (fHeader.encryption == encryption::kTraditional || fHeader.encryption == encryption::kAes) {
        fDecryption = std::make_unique<decryption_stage>();
        try {
            fDecryption->read_header(*fSource, fHeader, fPassphrase);
        } catch (const basic::passphrase_exception&) {
            _get_passphrase();
        }
    }
    if (length != UINT64_MAX) {
        fWindow = std::make_unique<nio::limited_input>(*fSource, uint64_t(fSource->tell()), int64_t(length));
        current = fWindow.get();
        fLimited = true;
    }
    if (fDecryption)
        current = &fDecryption->attach(*current);
    fDecompressor = make_decompressor(fHeader, *current, length, fSizeKnown);
    fCrc = std::make_unique<nio::digest_input<crc::crc32>>(*fDecompressor);
    Explained([&] {
        fDecompressor->begin();  // which may decode the first block already
        fCrc->begin();
    });
    fDelivered = 0;
    fBegun = true;
}

template <class Step>
auto input::Explained(Step step) -> decltype(step()) {
    if (fHeader.encryption != encryption::kTraditional)
        return step();
    try {
        return step();
    } catch (const basic::cancel_exception&) {
        throw;
    } catch (const basic::exception& failure) {
        // The traditional cipher's one-byte check lets one wrong passphrase in 256 through, and the data it then
        // gives fails like damaged data: the user must not be told only that the archive is damaged.
        throw basic::item_format_exception(std::string(failure.what()) + " in zip item \"" + fHeader.name +
                                           "\"; it is encrypted, and the passphrase may be wrong");
    }
}

size_t input::_read(char* buffer, size_t n) {
    return Explained([&] { return ReadPlain(buffer, n); });
}

void input::end() {
    Explained([&] { EndPlain(); });
}

size_t input::ReadPlain(char* buffer, size_t n) {
    if (!fBegun)
        return 0;
    size_t got = fCrc->read(buffer, n);
    fDelivered += got;
    // A damaged stream must not go on producing data past the item's size.
    if (fSizeKnown && fDelivered > fHeader.uncompressed_size)
        throw basic::format_exception("zip item data is longer than its size");
    nio::filter_input::fDelivered = fDelivered;
    return got;
}

void input::RestoreSignature() {
    // Reading ahead through the cipher may have taken up to three bytes of the descriptor's signature.
    int next = fSource->read_char();
    if (next < 0)
        return;
    char byte = char(next);
    fSource->unread(&byte, 1);
    if (next == 7)
        fSource->unread("PK", 2);
    else if (next == 'K')
        fSource->unread("P", 1);
    else if (next == 8)
        fSource->unread("PK\7", 3);
}

void input::ReadDescriptor() {
    data_descriptor descriptor;
    read_data_descriptor(*fSource, descriptor, fHeader.zip64_extra_seen);
    if (!fSizeKnown && fDelivered != descriptor.uncompressed_size)
        throw basic::format_exception("zip item data does not match its size");
    if (fHeader.crc == 0 || descriptor.crc == fCrc->digester().result())
        fHeader.crc = descriptor.crc;
}

void input::EndPlain() {
    if (!fBegun)
        return;
    char scrap[65536];
    while (ReadPlain(scrap, sizeof scrap)) {
    }
    fBegun = false;
    fDecompressor->end();
    fCrc->end();
    if (fSizeKnown && fDelivered != fHeader.uncompressed_size)
        throw basic::format_exception("zip item data does not match its size");
    if (fDecryption)
        fDecryption->end(*fSource);
    if ((fHeader.flags & flag::kDescriptor) && !fHeader.central) {
        if (!fLimited && fDecryption)
            RestoreSignature();
        ReadDescriptor();
    }
    bool checked = !(fHeader.encryption == encryption::kAes && fHeader.aes_version == 2);
    if (checked && fCrc->digester().result() != fHeader.crc)
        throw basic::digest_exception("digest mismatch, data is invalid");
}

}  // namespace zip
