/*
 * Checks the MD5 class against published digests and against OpenSSL's libcrypto. Data goes in
 * through one or more Update calls, and Digest gives 16 bytes that ToHex turns into text for
 * comparison. The tests also pin down that the way the input is split does not matter, that
 * reading a digest leaves the running state usable, and that Reset discards earlier input.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include "common/Md5.h"

namespace {

// The high half of each byte comes first, so 0xd4 becomes "d4", the usual written form of a
// digest.
std::string ToHex(const uint8_t* d, size_t n) {
    static const char* kDigits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[d[i] >> 4];
        s += kDigits[d[i] & 15];
    }
    return s;
}

std::string Md5Hex(const std::string& text) {
    MD5 md5;
    md5.Update(text.data(), text.size());
    return ToHex(md5.Digest(), 16);
}

// An independent implementation gives the expected value for random input, where no published
// digest exists.
std::string OracleMd5(const std::vector<uint8_t>& data) {
    uint8_t out[16];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), out, &n, EVP_md5(), nullptr);
    return ToHex(out, n);
}

}  // namespace

TEST(Md5, Rfc1321TestSuite) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(digest, Md5Hex(text)) << text;
}

TEST(Md5, SplitUpdatesGiveTheSameDigest) {
    MD5 md5;
    md5.Update("a", 1);
    md5.Update("bc", 2);
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", ToHex(md5.Digest(), 16));

    // Random split points across block borders, against libcrypto.
    std::mt19937 rng(7);
    // The fixed seed makes a failure repeatable. Lengths run from 0 to 699 bytes and pieces from 0
    // to 129, so a piece can be empty, stay inside a 64-byte MD5 block or span more than one.
    for (int round = 0; round < 30; ++round) {
        std::vector<uint8_t> data(rng() % 700);
        for (auto& b : data) b = uint8_t(rng());
        MD5 m;
        size_t pos = 0;
        while (pos < data.size()) {
            const size_t n = std::min<size_t>(data.size() - pos, rng() % 130);
            m.Update(data.data() + pos, n);
            pos += n;
        }
        EXPECT_EQ(OracleMd5(data), ToHex(m.Digest(), 16)) << data.size();
    }
}

TEST(Md5, DigestTwiceAndFeedingOnAfterADigest) {
    MD5 md5;
    md5.Update("message ", 8);
    // The hex copy is taken before the second call, so the comparison does not depend on what the
    // returned pointer shows later.
    const std::string first = ToHex(md5.Digest(), 16);
    EXPECT_EQ(first, ToHex(md5.Digest(), 16));
    // The padding added for a digest must not stay in the state: feeding on has to give the digest
    // of "message digest" as a whole.
    md5.Update("digest", 6);
    EXPECT_EQ("f96b697d7cb7938d525a2f31aaf161d0", ToHex(md5.Digest(), 16));
}

TEST(Md5, DigestWordsAreLittleEndianAndResetStartsOver) {
    MD5 md5;
    md5.Update("abc", 3);
    // The digest of "abc" starts with the bytes 90 01 50 98, which read as a little-endian word
    // give 0x98500190.
    EXPECT_EQ(0x98500190u, md5.DigestWord(0));
    EXPECT_EQ(0x727fe128u, md5.DigestWord(3));
    md5.Reset();
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", ToHex(md5.Digest(), 16));
}
