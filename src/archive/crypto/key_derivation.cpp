#include "archive/crypto/key_derivation.h"

#include <algorithm>
#include <cstring>

#include "archive/crypto/hmac_sha1.h"

namespace pk {

namespace {

constexpr int kIterations = 1000;

// One 20-byte block of PBKDF2: U1 = PRF(P, S || INT(i)), Uk = PRF(P, Uk-1), T = U1 ^ ... ^ Uc.
void derive_block(std::string const& passphrase, std::vector<char> const& salt, uint32_t index, unsigned char* out) {
    hmac_digest prf;
    prf.set_key(passphrase.data(), passphrase.size());
    prf.update(salt.data(), salt.size());
    char const count[4] = {static_cast<char>(index >> 24), static_cast<char>(index >> 16),
                           static_cast<char>(index >> 8), static_cast<char>(index)};
    prf.update(count, 4);
    prf.end();
    unsigned char u[20];
    std::memcpy(u, prf.value(), 20);
    std::memcpy(out, u, 20);
    for (int i = 1; i < kIterations; ++i) {
        hmac_digest next;
        next.set_key(passphrase.data(), passphrase.size());
        next.update(reinterpret_cast<char const*>(u), 20);
        next.end();
        std::memcpy(u, next.value(), 20);
        for (size_t j = 0; j < 20; ++j)
            out[j] ^= u[j];
    }
}

}  // namespace

void make_keys(std::string const& passphrase, std::vector<char> const& salt, std::vector<char>& key1,
               std::vector<char>& key2, std::vector<char>& verifier) {
    size_t const total = key1.size() + key2.size() + verifier.size();
    std::vector<unsigned char> derived((total + 19) / 20 * 20);
    for (size_t block = 0; block * 20 < total; ++block)
        derive_block(passphrase, salt, static_cast<uint32_t>(block + 1), derived.data() + block * 20);
    auto next = derived.begin();
    for (auto* part : {&key1, &key2, &verifier}) {
        std::copy(next, next + static_cast<std::ptrdiff_t>(part->size()), part->begin());
        next += static_cast<std::ptrdiff_t>(part->size());
    }
    std::fill(derived.begin(), derived.end(), 0);
}

}  // namespace pk
