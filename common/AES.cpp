/*
 * Enciphers and deciphers 16-byte blocks in place with tables computed at construction instead of
 * stored constants. The constructor builds the substitution boxes and then derives the round keys
 * from them; after that the block methods just read these members. A block is copied into a 4x4
 * state, taken through ten rounds and copied back. The buffer methods repeat this for whole blocks
 * and return the buffer they were given, or null for a null buffer.
 */
#include "common/AES.h"

#include <cstring>

namespace {

// Multiplies in GF(2^8) by shift and add: a is doubled per step and added (XOR) where b has a bit.
// A bit shifted out is reduced with 0x1b, so GfMul(0x80, 2) is 0x1b.
unsigned char GfMul(unsigned char a, unsigned char b) {
    unsigned char r = 0;
    for (int i = 0; i < 8; ++i) {
        if (b & 1) r ^= a;
        // Read before the shift, because the cast back to 8 bits drops the carry.
        const bool carry = a & 0x80;
        a = static_cast<unsigned char>(a << 1);
        if (carry) a ^= 0x1b;
        b >>= 1;
    }
    return r;
}

unsigned char RotL8(unsigned char x, int n) {
    return static_cast<unsigned char>((x << n) | (x >> (8 - n)));
}

// The state is filled column by column: block byte 6 lands in row 2, column 1.
void ToState(unsigned char state[4][4], const unsigned char* block) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) state[r][c] = block[4 * c + r];
}

void FromState(const unsigned char state[4][4], unsigned char* block) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) block[4 * c + r] = state[r][c];
}

// Multiplies one column by the circulant matrix whose first row is coef. With {2, 3, 1, 1}, row 1
// becomes 2*a[1] ^ 3*a[2] ^ a[3] ^ a[0]. The copy in a is needed because the column is overwritten
// while later rows still use its old values.
void MixColumn(unsigned char state[4][4], int c, const unsigned char coef[4]) {
    unsigned char a[4];
    for (int r = 0; r < 4; ++r) a[r] = state[r][c];
    for (int r = 0; r < 4; ++r) {
        unsigned char v = 0;
        for (int k = 0; k < 4; ++k) v ^= GfMul(a[(r + k) % 4], coef[k]);
        state[r][c] = v;
    }
}

size_t BlockBytes(void* buffer, int length) {
    // The buffer must be zero-terminated here. A text of 20 characters counts 21 bytes, so one
    // block is enciphered and 5 bytes stay plain.
    if (length == 0) return std::strlen(static_cast<const char*>(buffer)) + 1;
    return length < 0 ? 0 : static_cast<size_t>(length);
}

}  // namespace

AES::AES(const unsigned char* key) {
    // Must come first: ExpandKey substitutes through m_sbox.
    BuildBoxes();
    ExpandKey(key);
}

AES::~AES() {
    // The volatile pointer keeps the compiler from dropping writes to memory that is about to die.
    volatile unsigned char* p = &m_roundKeys[0][0][0];
    for (size_t i = 0; i < sizeof m_roundKeys; ++i) p[i] = 0;
}

// S-box: multiplicative inverse in GF(2^8), then the affine map with 0x63.
void AES::BuildBoxes() {
    for (int x = 0; x < 256; ++x) {
        unsigned char inv = 0;
        if (x != 0) {
            // Finds the inverse by trial. Zero has none and keeps inv = 0, which gives the entry
            // 0x63; x = 1 gives 0x1f ^ 0x63 = 0x7c.
            for (int y = 1; y < 256; ++y) {
                if (GfMul(static_cast<unsigned char>(x), static_cast<unsigned char>(y)) == 1) {
                    inv = static_cast<unsigned char>(y);
                    break;
                }
            }
        }
        const unsigned char s = inv ^ RotL8(inv, 1) ^ RotL8(inv, 2) ^ RotL8(inv, 3) ^ RotL8(inv, 4) ^ 0x63;
        m_sbox[x] = s;
        // The S-box is a permutation, so this fills the whole inverse table.
        m_invSbox[s] = static_cast<unsigned char>(x);
    }
}

void AES::ExpandKey(const unsigned char* key) {
    unsigned char w[44][4];
    std::memcpy(w, key, 16);
    unsigned char rcon = 0x01;
    for (int i = 4; i < 44; ++i) {
        unsigned char t[4] = {w[i - 1][0], w[i - 1][1], w[i - 1][2], w[i - 1][3]};
        // The first word of a round key also gets a byte rotation, a substitution and the round
        // constant. The first byte is saved because t[0] is overwritten before t[3] needs it.
        if (i % 4 == 0) {
            const unsigned char first = t[0];
            t[0] = m_sbox[t[1]] ^ rcon;
            t[1] = m_sbox[t[2]];
            t[2] = m_sbox[t[3]];
            t[3] = m_sbox[first];
            rcon = GfMul(rcon, 2);
        }
        for (int k = 0; k < 4; ++k) w[i][k] = w[i - 4][k] ^ t[k];
    }
    // Stored by row and column like the state, so AddRoundKey can use the same indexes: w[5][2]
    // goes to [1][2][1].
    for (int round = 0; round < 11; ++round)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m_roundKeys[round][r][c] = w[4 * round + c][r];
    volatile unsigned char* p = &w[0][0];
    for (size_t i = 0; i < sizeof w; ++i) p[i] = 0;
}

void AES::AddRoundKey(unsigned char state[4][4], int round) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) state[r][c] ^= m_roundKeys[round][r][c];
}

void AES::EncryptBlock(unsigned char* block) {
    static const unsigned char kMix[4] = {2, 3, 1, 1};
    unsigned char s[4][4];
    ToState(s, block);
    AddRoundKey(s, 0);
    for (int round = 1; round <= 10; ++round) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) s[r][c] = m_sbox[s[r][c]];
        // Rotates row r left by r places: row 1 (a b c d) becomes (b c d a). Row 0 stays.
        for (int r = 1; r < 4; ++r) {
            unsigned char row[4];
            for (int c = 0; c < 4; ++c) row[c] = s[r][(c + r) % 4];
            std::memcpy(s[r], row, 4);
        }
        // The last round has no column mixing; DecryptBlock relies on this when it starts with
        // round key 10 and goes straight to the row shift.
        if (round != 10)
            for (int c = 0; c < 4; ++c) MixColumn(s, c, kMix);
        AddRoundKey(s, round);
    }
    FromState(s, block);
}

// Undoes EncryptBlock from the end. The round key is removed before the inverse column mixing
// because enciphering added it after the mixing; round 0 has only a key to remove.
void AES::DecryptBlock(unsigned char* block) {
    static const unsigned char kInvMix[4] = {14, 11, 13, 9};
    unsigned char s[4][4];
    ToState(s, block);
    AddRoundKey(s, 10);
    for (int round = 9; round >= 0; --round) {
        for (int r = 1; r < 4; ++r) {
            unsigned char row[4];
            for (int c = 0; c < 4; ++c) row[(c + r) % 4] = s[r][c];
            std::memcpy(s[r], row, 4);
        }
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) s[r][c] = m_invSbox[s[r][c]];
        AddRoundKey(s, round);
        if (round != 0)
            for (int c = 0; c < 4; ++c) MixColumn(s, c, kInvMix);
    }
    FromState(s, block);
}

unsigned char* AES::Encrypt(void* buffer, int length) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    if (bytes == nullptr) return nullptr;
    const size_t n = BlockBytes(buffer, length);
    for (size_t off = 0; off + 16 <= n; off += 16) EncryptBlock(bytes + off);
    return bytes;
}

// Enciphered bytes are no text, so a length of 0 deciphers nothing here.
unsigned char* AES::Decrypt(void* buffer, int length) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    if (bytes == nullptr) return nullptr;
    const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
    for (size_t off = 0; off + 16 <= n; off += 16) DecryptBlock(bytes + off);
    return bytes;
}
