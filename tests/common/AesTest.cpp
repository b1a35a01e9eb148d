/*
 * Two AES-128 ECB implementations, the free functions AesEncryptEcb and AesDecryptEcb and the
 * class AES, are held against the FIPS-197 vectors, libcrypto and each other. The later tests
 * cover what sits on top: buffer wrappers that use the data key, and a PRN header that is
 * deciphered unless its first four bytes are a plain magic. Both keys outlive a single test, so
 * the test that replaces them puts the built-in ones back at the end.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/AES.h"
#include "common/AesEcb.h"
#include "common/CipherKeys.h"
#include "common/DataCipher.h"

namespace {

// Takes two digits per byte: "2b7e" gives 0x2b, 0x7e. The bound i + 1 drops an odd last digit and
// keeps the loop from starting on an empty string.
std::vector<uint8_t> Hex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<uint8_t> OpenSslEcb(const std::vector<uint8_t>& key, const std::vector<uint8_t>& in, bool encrypt) {
    std::vector<uint8_t> out(in.size() + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0);
    // With padding on, encrypting 16 bytes would give 32 and could not match the other
    // implementations. Without it the input must be whole blocks, and the output has the same
    // length.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0, m = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), int(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(size_t(n + m));
    return out;
}

struct Fips197Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};

const Fips197Vector kFips197[] = {
    {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
    {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
};

}  // namespace

TEST(AesEcb, Fips197VectorsBothDirections) {
    for (const auto& v : kFips197) {
        const auto key = Hex(v.key), plain = Hex(v.plain), cipher = Hex(v.cipher);
        std::vector<uint8_t> out(16);
        ASSERT_EQ(0, AesEncryptEcb(key.data(), 16, plain.data(), out.data(), 16));
        EXPECT_EQ(cipher, out) << v.key;
        ASSERT_EQ(0, AesDecryptEcb(key.data(), 16, cipher.data(), out.data(), 16));
        EXPECT_EQ(plain, out) << v.key;
    }
}

TEST(AesClass, Fips197VectorsBothDirections) {
    for (const auto& v : kFips197) {
        const auto key = Hex(v.key), plain = Hex(v.plain), cipher = Hex(v.cipher);
        AES aes(key.data());
        auto buf = plain;
        EXPECT_EQ(buf.data(), aes.Encrypt(buf.data(), 16));
        EXPECT_EQ(cipher, buf) << v.key;
        // Deciphers what Encrypt left in buf, so it depends on the step before.
        aes.Decrypt(buf.data(), 16);
        EXPECT_EQ(plain, buf) << v.key;
    }
}

// Words are big-endian: the key bytes 2b 7e 15 16 give encKey[0] = 0x2b7e1516. Eleven round keys
// of four words make 44, so encKey[43] is the last. In decKey the words inside each round key keep
// their order, so encKey[43] lands at decKey[3] and encKey[0] at decKey[40].
TEST(AesEcb, KeyScheduleMatchesFips197Expansion) {
    const auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    AesKeySchedule ks;
    ASSERT_EQ(0, keyExpansion(key.data(), 16, &ks));
    EXPECT_EQ(0x2b7e1516u, ks.encKey[0]);
    EXPECT_EQ(0xa0fafe17u, ks.encKey[4]);
    EXPECT_EQ(0xb6630ca6u, ks.encKey[43]);
    // Reversed round keys: round 10 first, round 0 last.
    EXPECT_EQ(0xd014f9a8u, ks.decKey[0]);
    EXPECT_EQ(0xb6630ca6u, ks.decKey[3]);
    EXPECT_EQ(0x2b7e1516u, ks.decKey[40]);
}

TEST(Aes, BothImplementationsAgreeWithLibcrypto) {
    // The fixed seed repeats the same keys and data in each run. Lengths are 1 to 20 whole blocks,
    // as libcrypto runs without padding.
    std::mt19937 rng(1234);
    for (int round = 0; round < 50; ++round) {
        std::vector<uint8_t> key(16), data(16 * (1 + rng() % 20));
        for (auto& b : key) b = uint8_t(rng());
        for (auto& b : data) b = uint8_t(rng());
        const auto expected = OpenSslEcb(key, data, true);

        std::vector<uint8_t> plainFn(data.size());
        ASSERT_EQ(0, AesEncryptEcb(key.data(), 16, data.data(), plainFn.data(), uint32_t(data.size())));
        EXPECT_EQ(expected, plainFn);

        auto inPlace = data;
        AES aes(key.data());
        aes.Encrypt(inPlace.data(), int(inPlace.size()));
        EXPECT_EQ(expected, inPlace);

        EXPECT_EQ(data, OpenSslEcb(key, expected, false));
        aes.Decrypt(inPlace.data(), int(inPlace.size()));
        EXPECT_EQ(data, inPlace);
        ASSERT_EQ(0, AesDecryptEcb(key.data(), 16, plainFn.data(), plainFn.data(), uint32_t(plainFn.size())));
        EXPECT_EQ(data, plainFn);
    }
}

TEST(AesEcb, ArgumentErrors) {
    uint8_t key[17] = {1, 2, 3};
    uint8_t in[32] = {}, out[32] = {};
    struct Case {
        const char* name;
        const uint8_t* key;
        uint32_t keyLen;
        const uint8_t* in;
        uint8_t* out;
        uint32_t len;
        int result;
        const char* message;
    };
    // A length that is no multiple of 16 is refused, while 0 succeeds without a message. A key
    // longer than 16 is refused, but a shorter one is accepted and filled up.
    const Case cases[] = {
        {"null key", nullptr, 16, in, out, 16, -1, "param err.\n"},
        {"null input", key, 16, nullptr, out, 16, -1, "param err.\n"},
        {"null output", key, 16, in, nullptr, 16, -1, "param err.\n"},
        {"key of 17", key, 17, in, out, 16, -1, "keyLen must be 16.\n"},
        {"length 20", key, 16, in, out, 20, -1, "inLen is invalid.\n"},
        {"length 0", key, 16, in, out, 0, 0, ""},
        {"short key", key, 10, in, out, 32, 0, ""},
    };
    for (const auto& c : cases) {
        for (int dir = 0; dir < 2; ++dir) {
            // Captured per call, so the text belongs to one direction only. GoogleTest allows one
            // stdout capture at a time, so it has to be collected before the next one starts.
            testing::internal::CaptureStdout();
            const int r = dir == 0 ? AesEncryptEcb(c.key, c.keyLen, c.in, c.out, c.len)
                                   : AesDecryptEcb(c.key, c.keyLen, c.in, c.out, c.len);
            EXPECT_EQ(c.result, r) << c.name;
            EXPECT_EQ(c.message, testing::internal::GetCapturedStdout()) << c.name;
        }
    }
}

TEST(AesEcb, KeyExpansionErrors) {
    uint8_t key[16] = {};
    AesKeySchedule ks;
    testing::internal::CaptureStdout();
    EXPECT_EQ(-1, keyExpansion(nullptr, 16, &ks));
    EXPECT_EQ(-1, keyExpansion(key, 16, nullptr));
    EXPECT_EQ(-1, keyExpansion(key, 24, &ks));
    EXPECT_EQ("keyExpansion param is NULL\nkeyExpansion param is NULL\nkeyExpansion keyLen = 24,Not support.\n",
              testing::internal::GetCapturedStdout());
}

TEST(AesEcb, ShortKeyIsZeroFilled) {
    const uint8_t shortKey[10] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0xaa};
    // Ten initialisers for sixteen elements: the language sets the last six to zero, which is what
    // the ten-byte key must be extended to.
    uint8_t fullKey[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0xaa};
    uint8_t in[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint8_t a[16], b[16];
    ASSERT_EQ(0, AesEncryptEcb(shortKey, 10, in, a, 16));
    ASSERT_EQ(0, AesEncryptEcb(fullKey, 16, in, b, 16));
    EXPECT_EQ(0, std::memcmp(a, b, 16));
}

TEST(AesClass, TextLengthZeroTakesTheTerminatingZero) {
    const uint8_t key[16] = {0x10, 0x20};
    char text[] = "ABCDEFGHIJKLMNOPQRST";  // 20 letters + zero = 21 bytes
    char orig[sizeof text];
    std::memcpy(orig, text, sizeof text);
    AES aes(key);
    // With length 0 the class finds the length of the text itself. Only one whole block fits, so
    // the first 16 bytes change and the last 5, terminating zero included, stay.
    aes.Encrypt(text, 0);
    EXPECT_NE(0, std::memcmp(text, orig, 16));
    EXPECT_EQ(0, std::memcmp(text + 16, orig + 16, 5));
    // The length is passed here because cipher bytes may contain a zero, which would end a
    // measured text too early.
    aes.Decrypt(text, 21);
    EXPECT_STREQ(orig, text);
}

TEST(DataCipher, WholeBlocksOnlyAndTailKept) {
    std::vector<uint8_t> buf(40);
    for (size_t i = 0; i < buf.size(); ++i) buf[i] = uint8_t(i * 7 + 1);
    const auto orig = buf;
    // 40 bytes are two blocks and a tail of 8 that stays plain. The 15 bytes below hold no whole
    // block, so nothing changes.
    AesEncryptBuffer(buf.data(), 40);
    EXPECT_NE(0, std::memcmp(buf.data(), orig.data(), 16));
    EXPECT_NE(0, std::memcmp(buf.data() + 16, orig.data() + 16, 16));
    EXPECT_EQ(0, std::memcmp(buf.data() + 32, orig.data() + 32, 8));

    auto small = std::vector<uint8_t>(orig.begin(), orig.begin() + 15);
    AesEncryptBuffer(small.data(), 15);
    EXPECT_EQ(std::vector<uint8_t>(orig.begin(), orig.begin() + 15), small);

    // The buffer is already enciphered once; this adds a second layer, which takes two decipher
    // calls to undo.
    AesEncryptBuffer(buf.data(), 40);
    AesDecryptBuffer(buf.data(), 40);
    AesDecryptBuffer(buf.data(), 40);
    EXPECT_EQ(orig, buf);
}

TEST(DataCipher, ClassAndBufferWrappersAgreeForTheDataKey) {
    uint8_t key[16];
    GetDataKey(key);
    std::vector<uint8_t> a(64), b;
    for (size_t i = 0; i < a.size(); ++i) a[i] = uint8_t(i);
    b = a;
    AesEncryptBuffer(a.data(), int(a.size()));
    AES(key).Encrypt(b.data(), int(b.size()));
    EXPECT_EQ(a, b);
}

TEST(DataCipher, PlainHeaderMagicsStayUnchanged) {
    const uint8_t magics[][4] = {
        {0x55, 0x55, 0x00, 0x00}, {'V', 'K', 'D', 'R'}, {'D', 'U', 'Z', 'I'}, {'f', 'y', 'f', 't'}};
    for (const auto& magic : magics) {
        uint8_t header[84];
        for (int i = 0; i < 84; ++i) header[i] = uint8_t(i * 3);
        std::memcpy(header, magic, 4);
        uint8_t orig[84];
        std::memcpy(orig, header, 84);
        DecryptPrnHeaderIfNeeded(header);
        EXPECT_EQ(0, std::memcmp(orig, header, 84)) << int(magic[0]);
    }
}

TEST(DataCipher, OtherFirstWordsAreDeciphered) {
    // Near misses of the plain magics are enciphered headers.
    const uint8_t starts[][4] = {{0x55, 0x55, 0x01, 0x00}, {'v', 'K', 'D', 'R'}, {'D', 'U', 'Z', 'J'},
                                 {0x00, 0x00, 0x55, 0x55}};
    for (const auto& start : starts) {
        uint8_t header[84];
        for (int i = 0; i < 84; ++i) header[i] = uint8_t(i * 5 + 11);
        std::memcpy(header, start, 4);
        uint8_t expected[84];
        std::memcpy(expected, header, 84);
        uint8_t key[16];
        GetPrnHeaderKey(key);
        // 80 of the 84 bytes are five whole blocks, deciphered in place; the last four stay out of
        // the cipher.
        ASSERT_EQ(0, AesDecryptEcb(key, 16, expected, expected, 80));
        DecryptPrnHeaderIfNeeded(header);
        EXPECT_EQ(0, std::memcmp(expected, header, 84)) << int(start[0]);
        EXPECT_EQ(0, std::memcmp(header + 80, expected + 80, 4));
    }
}

TEST(DataCipher, EncipheredHeaderRoundTrips) {
    // A converter enciphers its header with the data key; readers get it back.
    uint8_t header[84] = {};
    header[0] = 0x55;
    header[1] = 0x55;
    for (int i = 4; i < 84; ++i) header[i] = uint8_t(i);
    uint8_t orig[84];
    std::memcpy(orig, header, 84);
    AesEncryptBuffer(header, 80);
    // If the first four bytes had not changed, the header would still count as plain and the round
    // trip would prove nothing.
    ASSERT_NE(0, std::memcmp(orig, header, 4));
    // Enciphered with the data key but deciphered with the header key, so this works as long as
    // the two are equal.
    DecryptPrnHeaderIfNeeded(header);
    EXPECT_EQ(0, std::memcmp(orig, header, 84));
}

TEST(DataCipher, NullHeaderReportsParamErrorPerBlock) {
    testing::internal::CaptureStdout();
    // The 80 enciphered bytes are five blocks, and each reports its own error: deciphering goes
    // block by block and does not stop at the first failure.
    DecryptPrnHeader(nullptr);
    EXPECT_EQ("param err.\nparam err.\nparam err.\nparam err.\nparam err.\n", testing::internal::GetCapturedStdout());
    DecryptPrnHeaderIfNeeded(nullptr);  // no crash
}

TEST(CipherKeys, SettingsReplaceKeysAndHeaderKeyFollowsDataKey) {
    uint8_t builtIn[16], key[16];
    GetDataKey(builtIn);
    uint8_t custom[16];
    ASSERT_TRUE(ParseKeyHex("00112233445566778899AABBCCDDEEFF", custom));
    EXPECT_EQ(0xff, custom[15]);
    EXPECT_FALSE(ParseKeyHex("0011", key));
    EXPECT_FALSE(ParseKeyHex("zz112233445566778899AABBCCDDEEFF", key));

    SetDataKey(custom);
    GetDataKey(key);
    EXPECT_EQ(0, std::memcmp(key, custom, 16));
    // No header key has been set yet, so the data key comes back; SetPrnHeaderKey below ends that
    // link.
    GetPrnHeaderKey(key);
    EXPECT_EQ(0, std::memcmp(key, custom, 16));

    SetPrnHeaderKey(builtIn);
    GetPrnHeaderKey(key);
    EXPECT_EQ(0, std::memcmp(key, builtIn, 16));

    // Null brings the built-in keys back. Without these two calls, later tests in the same process
    // would run with the replaced keys.
    SetDataKey(nullptr);
    SetPrnHeaderKey(nullptr);
    GetDataKey(key);
    EXPECT_EQ(0, std::memcmp(key, builtIn, 16));
}
