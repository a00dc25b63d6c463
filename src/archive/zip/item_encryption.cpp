/*
 * Puts a cipher around one item's data, by the AES scheme or the traditional one. On writing,
 * begin puts out what precedes the data and returns the stage to write into, and end adds the
 * authentication code. On reading, read_header tests the passphrase, attach stacks the deciphering
 * stages, and end compares the code. The calls must come in that order, since each leaves keys,
 * cipher state or stages in fStages for the next. In both directions the HMAC is taken over the
 * enciphered bytes, so it sits between the AES stage and the archive.
 */
#include "archive/zip/item_encryption.h"

#include <cstring>
#include <vector>
#ifdef ARCHIVE_REMEMBER_DERIVED_KEYS
#include <mutex>
#endif

#include "archive/basic/exception.h"
#include "archive/crypto/aes_cipher.h"
#include "archive/crypto/hmac_sha1.h"
#include "archive/crypto/key_derivation.h"
#include "archive/crypto/pk_cipher.h"
#include "archive/fs/random_name.h"
#include "archive/nio/cipher.h"
#include "archive/nio/digest.h"

namespace zip {

namespace {

constexpr size_t kTraditionalHeader = 12;
constexpr size_t kVerifier = 2;
constexpr size_t kAuthentication = 10;  // the HMAC-SHA1 value is cut to its first 10 bytes

// What one derivation yields. The verifier goes into the archive as it is; the other two stay in
// memory.
struct AesKeys {
    std::vector<char> encryption, authentication, verifier;
};

#ifdef ARCHIVE_REMEMBER_DERIVED_KEYS
// The fuzz build remembers its last few derivations. A fuzzer changes the same archives over and over and mostly
// leaves their salts alone, and the thousand rounds of each item's derivation, for every item of every input, took
// most of its time. A remembered derivation gives the keys that deriving them again would; the program itself keeps
// no keys past the item they open.
class remembered_derivations {
public:
    bool find(const std::string& passphrase, const std::vector<char>& salt, size_t key_size, AesKeys& keys) {
        // One static object in DeriveKeys serves all threads, and the keys are copied out under
        // the lock because keep may move the entries.
        std::lock_guard<std::mutex> lock(fMutex);
        for (const entry& known : fEntries)
            if (known.passphrase == passphrase && known.salt == salt && known.keys.encryption.size() == key_size) {
                keys = known.keys;
                return true;
            }
        return false;
    }
    // The newest entry goes in front, and when 16 are held the one at the back makes room first.
    // As find does not move entries, age counts from the derivation and not from the last use.
    void keep(const std::string& passphrase, const std::vector<char>& salt, const AesKeys& keys) {
        std::lock_guard<std::mutex> lock(fMutex);
        if (fEntries.size() == kKept)
            fEntries.pop_back();
        fEntries.insert(fEntries.begin(), entry{passphrase, salt, keys});
    }

private:
    static constexpr size_t kKept = 16;
    struct entry {
        std::string passphrase;
        std::vector<char> salt;
        AesKeys keys;
    };
    std::mutex fMutex;
    std::vector<entry> fEntries;
};
#endif

AesKeys DeriveKeys(const std::string& passphrase, const std::vector<char>& salt, size_t key_size) {
    AesKeys keys;
#ifdef ARCHIVE_REMEMBER_DERIVED_KEYS
    static remembered_derivations remembered;
    if (remembered.find(passphrase, salt, key_size, keys))
        return keys;
#endif
    // The sizes are set before the call because make_keys is given no separate key size. A 32-byte
    // key asks for 32 + 32 + 2 = 66 bytes.
    keys.encryption.resize(key_size);
    keys.authentication.resize(key_size);
    keys.verifier.resize(kVerifier);
    pk::make_keys(passphrase, salt, keys.encryption, keys.authentication, keys.verifier);
#ifdef ARCHIVE_REMEMBER_DERIVED_KEYS
    remembered.keep(passphrase, salt, keys);
#endif
    return keys;
}

// The traditional header's last byte, which a passphrase must reproduce.
uint8_t CheckByte(const item_header& header) {
    // With a descriptor the CRC was not known when the 12 bytes were written, so another byte of
    // the header serves. Otherwise it is the CRC's top byte: 0xAB12CD34 gives 0xAB.
    return (header.flags & flag::kDescriptor) ? header.check_byte : uint8_t(header.crc >> 24);
}

}  // namespace

// Either the AES pair is set or the traditional stage, and end tells them apart by aes. Members
// are destroyed in reverse order, so aes goes before the hmac stage it writes into.
struct encryption_stage::stages {
    std::unique_ptr<nio::digest_output<pk::hmac_digest>> hmac;
    std::unique_ptr<nio::cipher_output<pk::aes_cipher>> aes;
    std::unique_ptr<nio::cipher_output<pk::cipher>> traditional;
};

encryption_stage::encryption_stage() : fStages(std::make_unique<stages>()) {}
// Defined here, where stages is a complete type, as the unique_ptr needs that to delete it.
encryption_stage::~encryption_stage() = default;

nio::output& encryption_stage::begin(nio::output& raw, item_header& header, const std::string& passphrase,
                                     bool test_mode, salt_maker make_salt) {
    if (header.encryption == encryption::kAes) {
        if (header.aes_key_size != 16 && header.aes_key_size != 24 && header.aes_key_size != 32)
            throw basic::format_exception("bad AES key size");
        // The salt is half as long as the key: 8, 12 or 16 bytes for keys of 16, 24 or 32.
        nio::block<true> salt(header.aes_key_size / 2);
        make_salt(salt, test_mode);
        raw.write(salt.data(), salt.size());
        AesKeys keys =
            DeriveKeys(passphrase, std::vector<char>(salt.data(), salt.data() + salt.size()), header.aes_key_size);
        raw.write(keys.verifier.data(), kVerifier);
        // The salt and verifier went straight to raw, so the HMAC starts with the first enciphered
        // byte and covers neither of them.
        fStages->hmac = std::make_unique<nio::digest_output<pk::hmac_digest>>(raw);
        fStages->hmac->begin();
        fStages->hmac->set_key(keys.authentication.data(), keys.authentication.size());
        fStages->aes = std::make_unique<nio::cipher_output<pk::aes_cipher>>(*fStages->hmac);
        fStages->aes->begin(keys.encryption.data(), keys.encryption.size());
        return *fStages->aes;
    }
    if (header.encryption != encryption::kTraditional)
        throw basic::format_exception("unsupported zip encryption method");
    // The check byte goes out before the CRC of the data is known, so it is taken from the time.
    // The flag tells a reader so, and makes output::_finish write a descriptor.
    header.flags |= flag::kDescriptor;
    fStages->traditional = std::make_unique<nio::cipher_output<pk::cipher>>(raw);
    fStages->traditional->begin(passphrase.data(), passphrase.size());
    char head[kTraditionalHeader] = {};
    // Test mode leaves these 11 bytes zero, so that equal input gives equal output. Otherwise they
    // are random, and the same data under the same passphrase enciphers differently each time.
    if (!test_mode)
        fs::secure_random(head, kTraditionalHeader - 1);
    // Bits 8 to 15 of the DOS value: one that ends in 0x7B20 gives 0x7B.
    head[kTraditionalHeader - 1] = char(header.time.get_dos() >> 8);
    fStages->traditional->write(head, kTraditionalHeader);
    return *fStages->traditional;
}

void encryption_stage::end(nio::output& raw, item_header& header) {
    // The traditional cipher puts nothing after the data.
    if (!fStages->aes)
        return;
    // The AES stage ends first, so that whatever it still holds passes through the HMAC before the
    // value is read.
    fStages->aes->end();
    fStages->hmac->end();
    raw.write(reinterpret_cast<const char*>(fStages->hmac->digest_value()), kAuthentication);
    // output::_finish sets the CRC before this call and writes the descriptor after it, so the
    // descriptor carries the 0 too.
    if (header.aes_version == 2)
        header.crc = 0;
}

// The flag picks the branch in attach and end; keys and traditional hold what read_header made
// until attach hands it to the stages.
struct decryption_stage::stages {
    bool aes = false;
    AesKeys keys;
    pk::cipher traditional;
    std::unique_ptr<nio::digest_input<pk::hmac_digest>> hmac;
    std::unique_ptr<nio::cipher_input<pk::aes_cipher>> aes_input;
    std::unique_ptr<nio::cipher_input<pk::cipher>> traditional_input;
};

decryption_stage::decryption_stage() : fStages(std::make_unique<stages>()) {}
decryption_stage::~decryption_stage() = default;

void decryption_stage::read_header(nio::input& raw, const item_header& header, const std::string& passphrase) {
    if (header.encryption == encryption::kAes) {
        if (header.aes_key_size != 16 && header.aes_key_size != 24 && header.aes_key_size != 32)
            throw basic::format_exception("bad AES key size");
        std::vector<char> salt(header.aes_key_size / 2);
        char verifier[kVerifier];
        if (raw.read_fully(salt.data(), salt.size()) != salt.size() || raw.read_fully(verifier, kVerifier) != kVerifier)
            throw basic::format_exception("zip item is shorter than its encryption header");
        fStages->aes = true;
        fStages->keys = DeriveKeys(passphrase, salt, header.aes_key_size);
        // Two bytes let about one wrong passphrase in 65536 through; after that, the
        // authentication code checked in end is what tells.
        if (std::memcmp(verifier, fStages->keys.verifier.data(), kVerifier) != 0)
            throw basic::passphrase_exception("bad zip passphrase");
        return;
    }
    char head[kTraditionalHeader];
    if (raw.read_fully(head, kTraditionalHeader) != kTraditionalHeader)
        throw basic::format_exception("zip item is shorter than its encryption header");
    fStages->traditional.begin(passphrase.data(), passphrase.size());
    // All 12 bytes are deciphered though one is compared, because the cipher's state depends on
    // every byte before.
    fStages->traditional.decrypt(head, kTraditionalHeader);
    if (uint8_t(head[kTraditionalHeader - 1]) != CheckByte(header))
        throw basic::passphrase_exception("bad zip passphrase");
}

nio::input& decryption_stage::attach(nio::input& source) {
    if (fStages->aes) {
        fStages->hmac = std::make_unique<nio::digest_input<pk::hmac_digest>>(source);
        fStages->hmac->begin();
        fStages->hmac->set_key(fStages->keys.authentication.data(), fStages->keys.authentication.size());
        fStages->aes_input = std::make_unique<nio::cipher_input<pk::aes_cipher>>(*fStages->hmac);
        fStages->aes_input->begin(fStages->keys.encryption.data(), fStages->keys.encryption.size());
        return *fStages->aes_input;
    }
    // The cipher goes on from the state the 12 header bytes left it in.
    fStages->traditional_input = std::make_unique<nio::cipher_input<pk::cipher>>(source);
    fStages->traditional_input->engine() = fStages->traditional;
    return *fStages->traditional_input;
}

// The HMAC knows just the bytes read through it, so the data must be read to its end first, as
// input::EndPlain does, and raw must stand right behind it.
void decryption_stage::end(nio::input& raw) {
    if (!fStages->aes)
        return;
    fStages->hmac->end();
    char code[kAuthentication];
    if (raw.read_fully(code, kAuthentication) != kAuthentication ||
        std::memcmp(code, fStages->hmac->digest_value(), kAuthentication) != 0)
        throw basic::digest_exception("digest mismatch, data is invalid");
}

}  // namespace zip
