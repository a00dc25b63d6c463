#include "archive/crypto/key_derivation.h"

#include <algorithm>
#include <cstring>

#include "archive/basic/sanitizer.h"
#include "archive/crypto/sha1.h"

namespace pk {

namespace {

constexpr int kIterations = 1000;

template <typename T, size_t N>
void wipe(T (&values)[N]) {
    volatile T* value = values;
    for (size_t i = 0; i < N; ++i)
        value[i] = 0;
}

// HMAC-SHA1 under one key, with both padded keys hashed once: each of the 1000 rounds then costs two compressions
// where keying it anew cost four. A round's message is the previous 20-byte value, so the block of each side is
// padded once and compressed straight from the keyed chaining values.
class keyed_prf {
public:
    explicit keyed_prf(std::string const& passphrase) {
        unsigned char key[64] = {};
        if (passphrase.size() > sizeof key) {
            sha::digest shortened;
            shortened.update(passphrase.data(), passphrase.size());
            shortened.end();
            std::memcpy(key, shortened.value(), 20);
        } else {
            std::memcpy(key, passphrase.data(), passphrase.size());
        }
        for (auto& byte : key)
            byte ^= 0x36;
        fInner.update(reinterpret_cast<char const*>(key), sizeof key);
        std::memcpy(fInnerState, sha::digest::kInitial, sizeof fInnerState);
        sha::digest::compress(fInnerState, key);
        for (auto& byte : key)
            byte ^= 0x36 ^ 0x5C;
        fOuter.update(reinterpret_cast<char const*>(key), sizeof key);
        std::memcpy(fOuterState, sha::digest::kInitial, sizeof fOuterState);
        sha::digest::compress(fOuterState, key);
        wipe(key);
    }
    ~keyed_prf() {
        wipe(fInnerState);
        wipe(fOuterState);
    }
    keyed_prf(keyed_prf const&) = delete;
    keyed_prf& operator=(keyed_prf const&) = delete;

    // The value over the two pieces of data, one after the other.
    void run(char const* data, size_t length, char const* more, size_t more_length, unsigned char* out) const {
        sha::digest inner = fInner;
        inner.update(data, length);
        if (more_length != 0)
            inner.update(more, more_length);
        inner.end();
        sha::digest outer = fOuter;
        outer.update(reinterpret_cast<char const*>(inner.value()), 20);
        outer.end();
        std::memcpy(out, outer.value(), 20);
    }

    // The value over a 20-byte message given as the first five words of `block`, whose other words `pad` has
    // written; the value replaces the message. Both sides hash a 20-byte message after their 64-byte key, so one
    // padding serves both.
    ARCHIVE_UNCHECKED_ADDRESSING void run_padded(uint32_t (&block)[16]) const {
        uint32_t state[5];
        for (int i = 0; i < 5; ++i)
            state[i] = fInnerState[i];
        sha::digest::compress_words(state, block);
        for (int i = 0; i < 5; ++i)
            block[i] = state[i];
        for (int i = 0; i < 5; ++i)
            state[i] = fOuterState[i];
        sha::digest::compress_words(state, block);
        for (int i = 0; i < 5; ++i)
            block[i] = state[i];
        wipe(state);
    }

    // The padding of a 20-byte message after the 64 bytes of a padded key.
    static void pad(uint32_t (&block)[16]) {
        block[5] = 0x80000000;
        for (int i = 6; i < 15; ++i)
            block[i] = 0;
        block[15] = (64 + 20) * 8;
    }

private:
    sha::digest fInner;
    sha::digest fOuter;
    uint32_t fInnerState[5];
    uint32_t fOuterState[5];
};

// One 20-byte block of PBKDF2: U1 = PRF(P, S || INT(i)), Uk = PRF(P, Uk-1), T = U1 ^ ... ^ Uc. The rounds work on
// words, which the digest reads four bytes to a word, most significant first.
ARCHIVE_UNCHECKED_ADDRESSING void derive_block(keyed_prf const& prf, std::vector<char> const& salt, uint32_t index,
                                               unsigned char* out) {
    char const count[4] = {static_cast<char>(index >> 24), static_cast<char>(index >> 16),
                           static_cast<char>(index >> 8), static_cast<char>(index)};
    unsigned char first[20];
    prf.run(salt.data(), salt.size(), count, 4, first);
    uint32_t block[16];
    uint32_t sum[5];
    for (int i = 0; i < 5; ++i)
        sum[i] = block[i] = uint32_t{first[4 * i]} << 24 | uint32_t{first[4 * i + 1]} << 16 |
                            uint32_t{first[4 * i + 2]} << 8 | first[4 * i + 3];
    keyed_prf::pad(block);
    for (int round = 1; round < kIterations; ++round) {
        prf.run_padded(block);
        for (int i = 0; i < 5; ++i)
            sum[i] ^= block[i];
    }
    for (int i = 0; i < 20; ++i)
        out[i] = static_cast<unsigned char>(sum[i / 4] >> (24 - 8 * (i % 4)));
    wipe(first);
    wipe(block);
    wipe(sum);
}

}  // namespace

void make_keys(std::string const& passphrase, std::vector<char> const& salt, std::vector<char>& key1,
               std::vector<char>& key2, std::vector<char>& verifier) {
    size_t const total = key1.size() + key2.size() + verifier.size();
    std::vector<unsigned char> derived((total + 19) / 20 * 20);
    keyed_prf const prf(passphrase);
    for (size_t block = 0; block * 20 < total; ++block)
        derive_block(prf, salt, static_cast<uint32_t>(block + 1), derived.data() + block * 20);
    auto next = derived.begin();
    for (auto* part : {&key1, &key2, &verifier}) {
        std::copy(next, next + static_cast<std::ptrdiff_t>(part->size()), part->begin());
        next += static_cast<std::ptrdiff_t>(part->size());
    }
    std::fill(derived.begin(), derived.end(), 0);
}

}  // namespace pk
