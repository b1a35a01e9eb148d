/*
 * Input is gathered into 64-byte blocks, and Transform mixes each full block into four state
 * words. Update may be called with pieces of any size, because a partial block waits in m_buffer
 * for the next call. Digest pads a temporary continuation of the message, caches the result and
 * puts the running state back, so feeding can continue.
 */
#include "common/Md5.h"

#include <cstring>

namespace {

const uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Rows are the four rounds of 16 steps; the columns repeat every four steps.
const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must lie between 1 and 31, since a shift by 32 is undefined; kShift stays within 4 to 23.
uint32_t RotL(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void PutLe32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(v >> (8 * i));
}

}  // namespace

MD5::MD5() { Reset(); }

void MD5::Reset() {
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    m_count[0] = m_count[1] = 0;
    std::memset(m_buffer, 0, sizeof m_buffer);
    std::memset(m_digest, 0, sizeof m_digest);
    m_finished = false;
}

void MD5::Update(const void* data, size_t length) {
    if (data == nullptr || length == 0) return;
    UpdateBytes(static_cast<const uint8_t*>(data), length);
    // Drops the cached digest, so the next Digest call computes it again with the new bytes.
    m_finished = false;
}

void MD5::UpdateBytes(const uint8_t* data, size_t length) {
    // The count is in bits, so shifting by 3 gives bytes and the mask gives the fill of m_buffer.
    // It must be read before the count is advanced.
    size_t index = (m_count[0] >> 3) & 0x3f;
    const uint64_t bits = uint64_t(length) << 3;
    const uint32_t oldLow = m_count[0];
    m_count[0] += uint32_t(bits);
    // An unsigned sum smaller than before has wrapped: 0xfffffff8 + 16 gives 8, and the carry goes
    // to the high word.
    if (m_count[0] < oldLow) ++m_count[1];
    m_count[1] += uint32_t(bits >> 32);

    const size_t room = 64 - index;
    size_t i = 0;
    // With 10 bytes waiting and 150 arriving, 54 complete the buffer, 64 are transformed straight
    // from the input and the last 32 are stored for later.
    if (length >= room) {
        std::memcpy(m_buffer + index, data, room);
        Transform(m_buffer);
        for (i = room; i + 64 <= length; i += 64) Transform(data + i);
        index = 0;
    }
    std::memcpy(m_buffer + index, data + i, length - i);
}

void MD5::Final() {
    // The length is saved before padding because UpdateBytes counts the padding bytes too.
    uint8_t bitsLe[8];
    PutLe32(bitsLe, m_count[0]);
    PutLe32(bitsLe + 4, m_count[1]);
    static const uint8_t kPadding[64] = {0x80};
    const size_t index = (m_count[0] >> 3) & 0x3f;
    // Padding must end 8 bytes short of a block boundary and be at least one byte long. At index
    // 10 it takes 46 bytes; at index 60 the length no longer fits, so 60 bytes run on to 56 in the
    // next block.
    const size_t padLen = index < 56 ? 56 - index : 120 - index;
    UpdateBytes(kPadding, padLen);
    // These 8 bytes complete the block, which makes UpdateBytes run the last Transform before the
    // state is read.
    UpdateBytes(bitsLe, 8);
    for (int i = 0; i < 4; ++i) PutLe32(m_digest + 4 * i, m_state[i]);
}

// The pointer leads into this object, so a Reset, or a new Digest after more input, overwrites the
// bytes it shows.
const uint8_t* MD5::Digest() {
    if (!m_finished) {
        uint32_t state[4], count[2];
        uint8_t buffer[64];
        // Final changes the state, count and buffer; without these copies later input would follow
        // the padding instead of the message.
        std::memcpy(state, m_state, sizeof state);
        std::memcpy(count, m_count, sizeof count);
        std::memcpy(buffer, m_buffer, sizeof buffer);
        Final();
        std::memcpy(m_state, state, sizeof state);
        std::memcpy(m_count, count, sizeof count);
        std::memcpy(m_buffer, buffer, sizeof buffer);
        m_finished = true;
    }
    return m_digest;
}

uint32_t MD5::DigestWord(int index) {
    // An index out of range gives 0, which a real digest word can also be.
    if (index < 0 || index > 3) return 0;
    const uint8_t* d = Digest() + 4 * index;
    return uint32_t(d[0]) | (uint32_t(d[1]) << 8) | (uint32_t(d[2]) << 16) | (uint32_t(d[3]) << 24);
}

void MD5::Transform(const uint8_t block[64]) {
    uint32_t x[16];
    // Words are assembled byte by byte, so the result does not depend on the processor's byte
    // order or on alignment.
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[4 * i]) | (uint32_t(block[4 * i + 1]) << 8) | (uint32_t(block[4 * i + 2]) << 16) |
               (uint32_t(block[4 * i + 3]) << 24);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        switch (i / 16) {
            // Each round has its own mixing function f and its own order g of reading the 16
            // words; in round 1, step 16 reads word (80 + 1) % 16 = 1.
            case 0: f = (b & c) | (~b & d); g = i; break;
            case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
            case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
            default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
        }
        const uint32_t next = b + RotL(a + f + kT[i] + x[g], kShift[i / 16][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding to the old state, not replacing it, chains this block to the ones before.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}
