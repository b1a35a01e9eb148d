#pragma once
// MD5 message digest (RFC 1321): Reset, one or more Update, then Digest.

#include <cstddef>
#include <cstdint>

class MD5 {
public:
    MD5();

    void Reset();
    void Update(const void* data, size_t length);
    // The 16-byte digest of everything fed so far. Feeding may go on afterwards.
    const uint8_t* Digest();
    // Digest read as four little-endian words, index 0 to 3.
    uint32_t DigestWord(int index);

private:
    void UpdateBytes(const uint8_t* data, size_t length);
    void Final();
    void Transform(const uint8_t block[64]);

    uint32_t m_state[4];
    uint32_t m_count[2];  // bits fed: low, high
    uint8_t m_buffer[64];
    uint8_t m_digest[16];
    bool m_finished;
};
