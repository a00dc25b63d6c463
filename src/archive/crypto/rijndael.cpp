/*
 * Implements AES over 16-byte blocks with look-up tables that are computed at compile time from
 * arithmetic in GF(2^8). `begin` expands the key into one schedule for encryption and a reversed,
 * column-mixed one for decryption. Both directions then share one round routine, which differs
 * only in its tables, its schedule and the way the rows shift. Blocks are transformed in place and
 * independently of each other, so `begin` is the only call that must come first.
 */
#include "archive/crypto/rijndael.h"

#include "archive/basic/exception.h"

namespace rijndael {

namespace {

// Shift-and-add multiplication in the field: addition is XOR, and a bit shifted out of the byte is
// folded back as 0x1B. For 0x80 times 2, a becomes 0x1B after one doubling, and that is the
// product.
constexpr uint8_t multiply(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    while (b != 0) {
        if (b & 1)
            product ^= a;
        a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));  // modulo x^8 + x^4 + x^3 + x + 1
        b >>= 1;
    }
    return product;
}

constexpr uint8_t inverse(uint8_t a) {
    // Zero has no inverse; mapping it to 0 gives sbox[0] the value 0x63.
    if (a == 0)
        return 0;
    // a^254 is the inverse in GF(2^8).
    uint8_t result = 1, power = a;
    // Square and multiply: 254 is 11111110 in binary, so the first pass only squares and the other
    // seven also multiply.
    for (int e = 254; e != 0; e >>= 1) {
        if (e & 1)
            result = multiply(result, power);
        power = multiply(power, power);
    }
    return result;
}

constexpr uint8_t rotate_left(uint8_t value, int bits) {
    return static_cast<uint8_t>((value << bits) | (value >> (8 - bits)));
}

constexpr uint32_t word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return uint32_t{b0} << 24 | uint32_t{b1} << 16 | uint32_t{b2} << 8 | b3;
}

constexpr uint32_t rotate_right(uint32_t value, int bits) {
    // Zero bits are handled apart, because shifting a 32-bit value by 32 is undefined.
    return bits == 0 ? value : (value >> bits) | (value << (32 - bits));
}

constexpr tables build() {
    tables t{};
    for (int i = 0; i < 256; ++i) {
        uint8_t const x = inverse(static_cast<uint8_t>(i));
        uint8_t const s = static_cast<uint8_t>(x ^ rotate_left(x, 1) ^ rotate_left(x, 2) ^ rotate_left(x, 3) ^
                                               rotate_left(x, 4) ^ 0x63);
        t.sbox[static_cast<size_t>(i)] = s;
        t.inverse_sbox[s] = static_cast<uint8_t>(i);
    }
    // The powers of 3 run through all 255 nonzero bytes before repeating, so this loop sets each
    // logarithm but log[0], which stays 0 and has no meaning.
    uint8_t power = 1;
    for (size_t n = 0; n < 255; ++n) {
        t.antilog[n] = power;
        t.log[power] = static_cast<uint8_t>(n);
        power = multiply(power, 3);
    }
    // A second pass, because inverse_sbox is filled in the order of the S-box values and is
    // complete only when the first loop has ended.
    for (size_t i = 0; i < 256; ++i) {
        uint8_t const s = t.sbox[i];
        uint32_t const e = word(multiply(s, 2), s, s, multiply(s, 3));
        uint8_t const v = t.inverse_sbox[i];
        uint32_t const d = word(multiply(v, 14), multiply(v, 9), multiply(v, 13), multiply(v, 11));
        // The tables for the other three bytes hold the same column turned down by one row each, a
        // rotation by 8 bits.
        for (int k = 0; k < 4; ++k) {
            t.encrypt[static_cast<size_t>(k)][i] = rotate_right(e, 8 * k);
            t.decrypt[static_cast<size_t>(k)][i] = rotate_right(d, 8 * k);
        }
    }
    return t;
}

constexpr tables kTables = build();

uint32_t load(unsigned char const* p) {
    return word(p[0], p[1], p[2], p[3]);
}

void store(uint32_t value, unsigned char* p) {
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
}

uint32_t sub_word(uint32_t w) {
    auto const& s = kTables.sbox;
    return word(s[w >> 24], s[(w >> 16) & 0xFF], s[(w >> 8) & 0xFF], s[w & 0xFF]);
}

// InvMixColumns of a round-key word (row 0 in the top byte), for the equivalent inverse cipher.
uint32_t inverse_mix(uint32_t w) {
    // Each row's coefficients are the row above turned right by one byte.
    auto row = [w](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
        return static_cast<uint8_t>(cipher::product(w, word(a, b, c, d)));
    };
    return word(row(14, 11, 13, 9), row(9, 14, 11, 13), row(13, 9, 14, 11), row(11, 13, 9, 14));
}

constexpr size_t kBlock = 16;

}  // namespace

tables const& generate_tables() {
    return kTables;
}

uint32_t cipher::product(uint32_t x, uint32_t y) {
    auto const& t = kTables;
    uint32_t sum = 0;
    for (int k = 0; k < 4; ++k) {
        uint8_t const a = static_cast<uint8_t>(x >> (8 * k)), b = static_cast<uint8_t>(y >> (8 * k));
        // Zero has no logarithm, and a zero factor adds nothing to the sum. Otherwise the
        // logarithms add modulo 255, since 3^255 is 1: for 2 and 3 they are 25 and 1, and
        // antilog[26] is 6.
        if (a != 0 && b != 0)
            sum ^= t.antilog[(t.log[a] + t.log[b]) % 255];
    }
    return sum;
}

cipher::~cipher() {
    // Volatile keeps these last writes to the object from being optimized away.
    volatile uint32_t* keys = fEncryptKeys;
    volatile uint32_t* inverse_keys = fDecryptKeys;
    for (int i = 0; i < 60; ++i) {
        keys[i] = 0;
        inverse_keys[i] = 0;
    }
}

void cipher::begin(char const* key, size_t length) {
    int const words = static_cast<int>(length / 4);
    if (words != 4 && words != 6 && words != 8)
        throw basic::algorithm_exception("rijndael key size must be 128, 192 or 256 bits");
    fRounds = words + 6;
    // One round key of four words for the start and one for each round: 44, 52 or 60 words, the
    // last filling the arrays exactly.
    int const total = 4 * (fRounds + 1);
    auto const* bytes = reinterpret_cast<unsigned char const*>(key);
    for (int i = 0; i < words; ++i)
        fEncryptKeys[i] = load(bytes + 4 * i);
    uint32_t round_constant = 1;
    for (int i = words; i < total; ++i) {
        uint32_t temp = fEncryptKeys[i - 1];
        if (i % words == 0) {
            // The first word of each key-length group is rotated left by one byte, substituted and
            // XORed with a constant in its top byte. The constant doubles in the field, so 0x80 is
            // followed by 0x1B.
            temp = sub_word((temp << 8) | (temp >> 24)) ^ (round_constant << 24);
            round_constant = multiply(static_cast<uint8_t>(round_constant), 2);
        } else if (words > 6 && i % words == 4) {
            temp = sub_word(temp);
        }
        fEncryptKeys[i] = fEncryptKeys[i - words] ^ temp;
    }
    // The decryption schedule: the rounds in reverse, the inner ones through InvMixColumns.
    for (int round = 0; round <= fRounds; ++round)
        for (int c = 0; c < 4; ++c) {
            // With 10 rounds, decryption round 0 takes words 40 to 43 and round 10 takes words 0
            // to 3. The two outer round keys stay unmixed, as no column mix lies between them and
            // the data's ends.
            uint32_t const w = fEncryptKeys[4 * (fRounds - round) + c];
            fDecryptKeys[4 * round + c] = (round == 0 || round == fRounds) ? w : inverse_mix(w);
        }
}

namespace {

/// The rounds of either direction over one block. Column i of a round reads the state's words i, i + Step, i + 2·Step
/// and i + 3·Step: Step 1 shifts the rows left, as encryption does, and Step 3 right, as decryption does.
template <int Step, typename Tables, typename Box>
void run_rounds(unsigned char* p, Tables const& t, Box const& box, uint32_t const* k, int rounds) {
    // The index wraps within the four columns: for i = 0 and j = 1 it is 1 with Step 1, and 3 with
    // Step 3.
    auto const at = [](int i, int j) { return (i + j * Step) & 3; };
    uint32_t s[4];
    for (int i = 0; i < 4; ++i)
        s[i] = load(p + 4 * i) ^ k[i];
    for (int round = 1; round < rounds; ++round) {
        k += 4;
        // Each new column reads all four old ones, so the results are gathered here before the
        // state is overwritten.
        uint32_t n[4];
        for (int i = 0; i < 4; ++i)
            n[i] = t[0][s[i] >> 24] ^ t[1][(s[at(i, 1)] >> 16) & 0xFF] ^ t[2][(s[at(i, 2)] >> 8) & 0xFF] ^
                   t[3][s[at(i, 3)] & 0xFF] ^ k[i];
        for (int i = 0; i < 4; ++i)
            s[i] = n[i];
    }
    // The last round has no column mix, so it goes through the plain box instead of the combined
    // tables.
    k += 4;
    for (int i = 0; i < 4; ++i)
        store(word(box[s[i] >> 24], box[(s[at(i, 1)] >> 16) & 0xFF], box[(s[at(i, 2)] >> 8) & 0xFF],
                   box[s[at(i, 3)] & 0xFF]) ^
                  k[i],
              p + 4 * i);
}

}  // namespace

void cipher::encrypt(char* block) {
    run_rounds<1>(reinterpret_cast<unsigned char*>(block), kTables.encrypt, kTables.sbox, fEncryptKeys, fRounds);
}

void cipher::decrypt(char* block) {
    run_rounds<3>(reinterpret_cast<unsigned char*>(block), kTables.decrypt, kTables.inverse_sbox, fDecryptKeys,
                  fRounds);
}

void cipher::encrypt(char* data, size_t length) {
    // Checked before the first block, so a bad length leaves the data unchanged; a length of 0
    // does nothing.
    if (length % kBlock != 0)
        throw basic::algorithm_exception("rijndael must have a multiple of block size");
    for (size_t i = 0; i < length; i += kBlock)
        encrypt(data + i);
}

void cipher::decrypt(char* data, size_t length) {
    if (length % kBlock != 0)
        throw basic::algorithm_exception("rijndael must have a multiple of block size");
    for (size_t i = 0; i < length; i += kBlock)
        decrypt(data + i);
}

}  // namespace rijndael
