#include "archive/crypto/key_derivation.h"

#include <algorithm>
#include <cstring>

#include "archive/crypto/sha1.h"

namespace pk {

namespace {

constexpr int kIterations = 1000;

// HMAC-SHA1 under one key, with both padded keys hashed once: each of the 1000 rounds then costs two compressions
// where keying it anew cost four.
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
        for (auto& byte : key)
            byte ^= 0x36 ^ 0x5C;
        fOuter.update(reinterpret_cast<char const*>(key), sizeof key);
        volatile unsigned char* wipe = key;
        for (size_t i = 0; i < sizeof key; ++i)
            wipe[i] = 0;
    }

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

private:
    sha::digest fInner;
    sha::digest fOuter;
};

// One 20-byte block of PBKDF2: U1 = PRF(P, S || INT(i)), Uk = PRF(P, Uk-1), T = U1 ^ ... ^ Uc.
void derive_block(keyed_prf const& prf, std::vector<char> const& salt, uint32_t index, unsigned char* out) {
    char const count[4] = {static_cast<char>(index >> 24), static_cast<char>(index >> 16),
                           static_cast<char>(index >> 8), static_cast<char>(index)};
    unsigned char u[20];
    prf.run(salt.data(), salt.size(), count, 4, u);
    std::memcpy(out, u, 20);
    for (int i = 1; i < kIterations; ++i) {
        prf.run(reinterpret_cast<char const*>(u), 20, nullptr, 0, u);
        for (size_t j = 0; j < 20; ++j)
            out[j] ^= u[j];
    }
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
