/*
 * Checks the CRCs, SHA-1, HMAC, key derivation and the ciphers against published values, zlib, or
 * results built from simpler parts. The digests share one sequence: begin, update as often as
 * needed, end, then read the value. The ciphers work in place, and the stream ciphers carry their
 * state from one call to the next, so the tests decrypt with a new object made from the same key.
 * The hex helpers turn raw bytes into text that can be compared and printed.
 */
#include <gtest/gtest.h>

#include <string>

#include "archive/basic/exception.h"
#include "archive/crc/digest.h"
#include "archive/crypto/aes_cipher.h"
#include "archive/crypto/hmac_sha1.h"
#include "archive/crypto/key_derivation.h"
#include "archive/crypto/pk_cipher.h"
#include "archive/crypto/rc4_cipher.h"
#include "archive/crypto/rijndael.h"
#include "archive/crypto/sha1.h"
#include "tests/archive/support/memory_channels.h"

namespace {

// The bytes must be unsigned: a negative char shifted right would index before the table. The high
// half comes first, so the byte 10 gives "0a".
std::string hex(unsigned char const* bytes, size_t n) {
    static char const digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string hex(std::string const& bytes) {
    return hex(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
}

std::string unhex(std::string const& text) {
    std::string out;
    // Comparing i + 1 with the size leaves out a lone last digit, and does not wrap on empty text
    // as size() - 1 would. stoi throws on a pair that does not start with a hex digit.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

template <class Digest>
uint32_t crc_of(std::string const& data) {
    Digest d;
    d.begin();
    d.update(data.data(), data.size());
    d.end();
    return d.result();
}

TEST(Crc, KnownValuesInBothBitOrders) {
    EXPECT_EQ(crc_of<crc::crc32>("abc"), 0x352441C2u);
    EXPECT_EQ(crc_of<crc::crc32_bzip2>("abc"), 0x648CBB73u);
    EXPECT_EQ(crc_of<crc::crc32>("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc_of<crc::crc32_bzip2>("123456789"), 0xFC891918u);
    // The CRC register starts with all bits set and is inverted at the end, so no data gives 0 in
    // either bit order.
    EXPECT_EQ(crc_of<crc::crc32>(""), 0u);
    EXPECT_EQ(crc_of<crc::crc32_bzip2>(""), 0u);
}

TEST(Crc, SlicedStepsAgreeWithZlibAtEveryLengthAndAlignment) {
    std::string const data = archive_test::noise(1000, 7);  // long runs are folded, short ones sliced
    // The lengths lie around the 16- and 64-byte steps, and the starts cover each offset within 16
    // bytes. The furthest byte read ends at 15 + 983 = 998, within the 1000.
    for (size_t start = 0; start < 16; ++start)
        for (size_t length : {0, 1, 15, 16, 17, 31, 33, 63, 64, 79, 128, 500, 983}) {
            uint32_t const expected = archive_test::zlib_crc32(0, data.data() + start, length);
            ASSERT_EQ(crc::update_crc32(0, data.data() + start, length), expected) << start << " " << length;
        }
    // Continuing a CRC over a second piece gives the CRC of both.
    uint32_t const whole = crc::update_crc32(0, data.data(), data.size());
    // The first argument is a finished CRC, as with zlib, so the result for the first 123 bytes
    // goes in as it is and 0 stands for no data yet.
    EXPECT_EQ(crc::update_crc32(crc::update_crc32(0, data.data(), 123), data.data() + 123, data.size() - 123), whole);
}

#if defined(__x86_64__)
// Long runs are folded wherever the processor can, as the compiler's own probe finds it able.
TEST(Crc, LongRunsAreFoldedWhereTheProcessorCan) {
    std::string const data = archive_test::noise(256, 3);
    uint32_t crc = 0;
    size_t n = data.size();
    __builtin_cpu_init();
    // fold_crc32 returns whether it folded. 256 bytes are enough for it, so only the processor
    // decides the answer, and it must have both features.
    EXPECT_EQ(crc::fold_crc32(crc, reinterpret_cast<unsigned char const*>(data.data()), n),
              __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1"));
}
#endif

TEST(Sha1, PublishedVectors) {
    // A digest constructed from text is already finished, so its value can be read without calling
    // end.
    EXPECT_EQ(hex(sha::digest("abc").value(), 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hex(sha::digest("").value(), 20), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // These 56 bytes leave no room in their block for the padding byte and the 8-byte length (56 +
    // 1 + 8 = 65), so the padding runs into a second block.
    EXPECT_EQ(hex(sha::digest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq").value(), 20),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // Fed in pieces that straddle the 64-byte blocks.
    std::string const million(1000000, 'a');
    sha::digest pieces;
    // 777 is 12 blocks and 9 bytes, so each piece starts 9 bytes further into a block than the one
    // before. After 1287 whole pieces the last one is a single byte, which is why the length needs
    // the min.
    for (size_t i = 0; i < million.size(); i += 777)
        pieces.update(million.data() + i, std::min<size_t>(777, million.size() - i));
    pieces.end();
    EXPECT_EQ(hex(pieces.value(), 20), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

std::string hmac(std::string const& key, std::string const& data, size_t key_piece = 1000) {
    pk::hmac_digest d;
    d.begin();
    // Key pieces add up to one key, and all of them have to come before the first update. With the
    // default piece size a key of up to 1000 bytes goes in one call; an empty key makes no call at
    // all.
    for (size_t i = 0; i < key.size(); i += key_piece)
        d.set_key(key.data() + i, std::min(key_piece, key.size() - i));
    d.update(data.data(), data.size());
    d.end();
    return hex(d.value(), 20);
}

TEST(Hmac, PublishedVectorsAndLongKeys) {
    EXPECT_EQ(hmac(std::string(20, '\x0b'), "Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00");
    EXPECT_EQ(hmac("Jefe", "what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    // HMAC replaces a key longer than the 64-byte block by its digest. Cut into pieces of 30, 30
    // and 20, this key passes the block size only in the third, so the switch has to happen in the
    // middle of the key.
    std::string const long_key(80, '\xaa');
    char const* const long_text = "Test Using Larger Than Block-Size Key - Hash Key First";
    EXPECT_EQ(hmac(long_key, long_text), "aa4ae5e15272d00e95705637ce8a3b55ed402112");
    // A key given in pieces that cross the block size, and a 65-byte key against its own digest as the key.
    EXPECT_EQ(hmac(long_key, long_text, 30), "aa4ae5e15272d00e95705637ce8a3b55ed402112");
    // 65 is the shortest length that is replaced by its digest.
    std::string const key65 = archive_test::noise(65, 3);
    sha::digest key_digest(key65);
    std::string const digest_key(reinterpret_cast<char const*>(key_digest.value()), 20);
    EXPECT_EQ(hmac(key65, "data"), hmac(digest_key, "data"));
}

TEST(Digests, ASecondEndKeepsTheValue) {
    sha::digest sha1("abc");
    // The constructor has already ended this digest, so this is the second end; padding once more
    // would change the value.
    sha1.end();
    EXPECT_EQ(hex(sha1.value(), 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
    pk::hmac_digest mac;
    mac.begin();
    mac.set_key("Jefe", 4);
    mac.update("what do ya want for nothing?", 28);
    mac.end();
    mac.end();
    EXPECT_EQ(hex(mac.value(), 20), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    crc::crc32 crc;
    crc.begin();
    crc.update("123456789", 9);
    crc.end();
    crc.end();
    // value() gives the CRC bytes most significant first, so the hex text reads like the number.
    EXPECT_EQ(hex(crc.value(), 4), "cbf43926");
    // A new begin starts over.
    sha1.begin();
    // With no update in between, this must be the digest of empty input, with nothing left of
    // "abc".
    sha1.end();
    EXPECT_EQ(hex(sha1.value(), 20), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(Hmac, KeyAfterDataIsRefused) {
    pk::hmac_digest d;
    // The first update moves the digest to data mode. The key has to be hashed ahead of the data,
    // so one that comes later cannot be taken in any more.
    d.update("x", 1);
    try {
        d.set_key("k", 1);
        FAIL();
    } catch (basic::algorithm_exception const& e) {
        EXPECT_STREQ(e.what(), "HMAC key input attempted in data mode");
    }
}

TEST(KeyDerivation, SplitsOneDerivedRunIntoTheThreeKeys) {
    std::vector<char> salt{'s', 'a', 'l', 't'};
    // The vector sizes tell make_keys how much to derive and where to cut: 20 + 20 + 2 = 42 bytes,
    // which takes three SHA-1 outputs of 20 bytes, the last used for 2 bytes only.
    std::vector<char> key1(20), key2(20), verifier(2);
    pk::make_keys("password", salt, key1, key2, verifier);
    std::string const all = std::string(key1.begin(), key1.end()) + std::string(key2.begin(), key2.end()) +
                            std::string(verifier.begin(), verifier.end());
    EXPECT_EQ(hex(all), "6e88be8bad7eae9d9e10aa061224034fed48d03fcbad968b56006784539d5214ce970d912ec2049b0423");
    // One byte each still runs the full iterations of the one block it needs.
    std::vector<char> salt2{'1', '2', '3', '4', '5', '6', '7', '8'};
    std::vector<char> a(1), b(1), c(1);
    pk::make_keys("pass", salt2, a, b, c);
    EXPECT_EQ(hex(std::string{a[0], b[0], c[0]}), "a38a1a");
    // A passphrase longer than a block is keyed by its digest (the value is Python's hashlib.pbkdf2_hmac).
    pk::make_keys(std::string(70, 'p'), salt, key1, key2, verifier);
    std::string const longer = std::string(key1.begin(), key1.end()) + std::string(key2.begin(), key2.end()) +
                               std::string(verifier.begin(), verifier.end());
    EXPECT_EQ(hex(longer), "b4d121e72d5321c8b6dad56f0289145ff01f0f0a210764d869bba666cdf32b5c755e501b176c6a9d4d2b");
}

TEST(Rijndael, PublishedVectorsForEveryKeySize) {
    struct Case {
        size_t key_length;
        char const* cipher_text;
    } const cases[] = {{16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
                       {24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
                       {32, "8ea2b7ca516745bfeafc49904b496089"}};
    // The key holds the bytes 0 to 31, and each case uses as many from the front as its size asks
    // for, as in the FIPS 197 examples.
    std::string key;
    for (int i = 0; i < 32; ++i)
        key += static_cast<char>(i);
    std::string const plain = unhex("00112233445566778899aabbccddeeff");
    for (Case const& c : cases) {
        rijndael::cipher aes(key.data(), c.key_length);
        std::string block = plain;
        aes.encrypt(block.data());
        EXPECT_EQ(hex(block), c.cipher_text) << c.key_length;
        // Decrypting the block just encrypted, with the same object, shows that one key setup
        // serves both directions.
        aes.decrypt(block.data());
        EXPECT_EQ(block, plain) << c.key_length;
    }
}

TEST(Rijndael, ProductSumsTheByteWiseFieldProducts) {
    struct Case {
        // Bytes at the same position are multiplied in the AES field and the four products are
        // XORed. For 0x0157 and 0x0183 that is 0xC1 for the low bytes and 1 for the next, together
        // 0xC0. For the equal products, 0x02 times 0x8D is 0x11A, reduced by 0x11B to 1, and four
        // ones cancel.
        uint32_t x, y, product;
    } const cases[] = {
        {0x57, 0x83, 0xC1},              // the published worked example
        {0x5700, 0x8300, 0xC1},          // every byte position counts alike
        {0x57000000, 0x83, 0},           // bytes meet only their own position
        {0x0157, 0x0183, 0xC1 ^ 1},      // the products are added (XOR)
        {0x000000FF, 0x00000000, 0},     // a zero byte gives nothing
        {0x02020202, 0x8D8D8D8D, 0},     // four equal products cancel
        {0x0E0B0D09, 0x01000000, 0x0E},  // a column mix row against one byte
    };
    for (Case const& c : cases)
        EXPECT_EQ(rijndael::cipher::product(c.x, c.y), c.product) << std::hex << c.x << " " << c.y;
}

TEST(Rijndael, KeyAndLengthChecks) {
    std::string const key(40, 'k');
    rijndael::cipher taken_as_16;
    // A key length of 17 is accepted and uses the first 16 bytes, so the result must equal that of
    // the 16-byte key below.
    taken_as_16.begin(key.data(), 17);
    rijndael::cipher sixteen(key.data(), 16);
    std::string a(16, 'p'), b(16, 'p');
    taken_as_16.encrypt(a.data());
    sixteen.encrypt(b.data());
    EXPECT_EQ(a, b);
    // These lengths lie below, between and above the valid sizes. The 40-byte key is longer than
    // all of them.
    for (size_t bad : {0, 12, 20, 36}) {
        rijndael::cipher aes;
        try {
            aes.begin(key.data(), bad);
            ADD_FAILURE() << bad;
        } catch (basic::algorithm_exception const& e) {
            EXPECT_STREQ(e.what(), "rijndael key size must be 128, 192 or 256 bits");
        }
    }
    try {
        // 20 bytes are one block and 4 bytes over, which a block cipher without padding cannot
        // take.
        std::string data(20, 'x');
        sixteen.encrypt(data.data(), data.size());
        FAIL();
    } catch (basic::algorithm_exception const& e) {
        EXPECT_STREQ(e.what(), "rijndael must have a multiple of block size");
    }
}

TEST(AesCounterMode, CountsLittleEndianFromOneAndRoundTripsInOddPieces) {
    std::string const key(32, '\x42');
    // The key stream is the encrypted counter 1, 2, ... held little-endian.
    pk::aes_cipher counter(key.data(), key.size());
    std::string stream(32, '\0');
    // Encrypting zeros XORs nothing into the key stream, so the buffer then holds the key stream
    // itself.
    counter.encrypt(stream.data(), stream.size());
    rijndael::cipher aes(key.data(), key.size());
    std::string one(16, '\0'), two(16, '\0');
    // Little-endian puts the low byte of the counter first, so the value 1 sits in byte 0 and not
    // in byte 15.
    one[0] = 1;
    two[0] = 2;
    aes.encrypt(one.data());
    aes.encrypt(two.data());
    EXPECT_EQ(stream, one + two);

    std::string const plain = archive_test::noise(1000, 9);
    std::string data = plain;
    pk::aes_cipher encrypt(key.data(), key.size());
    // The pieces run 1, 4, 13, 3, 10, 31 and so on, so calls end inside a 16-byte block and the
    // rest of its key stream must carry over to the next call. In the loop header i has to advance
    // by the old piece before the next one is computed.
    for (size_t i = 0, piece = 1; i < data.size(); i += piece, piece = piece * 3 % 37 + 1)
        encrypt.encrypt(data.data() + i, std::min(piece, data.size() - i));
    EXPECT_NE(data, plain);
    pk::aes_cipher decrypt(key.data(), key.size());
    // Other cuts (5, 36, 7, 9) than when encrypting: the key stream may depend only on the
    // position in the data, not on how the calls divide it.
    for (size_t i = 0, piece = 5; i < data.size(); i += piece, piece = piece * 7 % 41 + 1)
        decrypt.decrypt(data.data() + i, std::min(piece, data.size() - i));
    EXPECT_EQ(data, plain);
}

TEST(TraditionalCipher, RoundTripsAndDependsOnEveryByte) {
    std::string const plain = archive_test::mixed_data(5000, 4);
    std::string data = plain;
    pk::cipher encrypt("secret", 6);
    encrypt.encrypt(data.data(), data.size());
    EXPECT_NE(data, plain);
    // The first object's keys have moved on with the data, so decryption needs a new one that
    // starts from the password again.
    pk::cipher decrypt("secret", 6);
    decrypt.decrypt(data.data(), data.size());
    EXPECT_EQ(data, plain);
    // The key stream follows the plain bytes: changing one byte changes what follows.
    std::string a = plain, b = plain;
    b[10] ^= 1;
    pk::cipher ea("secret", 6), eb("secret", 6);
    ea.encrypt(a.data(), a.size());
    eb.encrypt(b.data(), b.size());
    // Bytes 0 to 9 come before the change and must agree. Byte 10 is left out, since it differs
    // merely because its plain byte does; bytes 11 to 30 differ only through the key stream.
    EXPECT_EQ(a.substr(0, 10), b.substr(0, 10));
    EXPECT_NE(a.substr(11, 20), b.substr(11, 20));
}

TEST(Rc4, PublishedVectorAndRestart) {
    rc4::cipher rc4("Key", 3);
    std::string data = "Plaintext";
    rc4.encrypt(data.data(), data.size());
    EXPECT_EQ(hex(data), "bbf316e8d940af0ad3");
    // begin without arguments goes back to the start of the key stream for the same key. Without
    // it the second text would meet the bytes after the first nine and encrypt differently.
    rc4.begin();
    std::string again = "Plaintext";
    rc4.encrypt(again.data(), again.size());
    EXPECT_EQ(again, data);
}

}  // namespace
