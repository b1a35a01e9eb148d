#pragma once
// AES-128 (FIPS-197) as an object: builds its own S-boxes and keeps the 11
// round keys of one key. Whole 16-byte blocks are processed in place, one
// after the other (ECB); a shorter tail stays as it is.

#include <cstdint>

class AES {
public:
    explicit AES(const unsigned char* key);  // 16 bytes
    virtual ~AES();

    AES(const AES&) = delete;
    AES& operator=(const AES&) = delete;

    // Encrypt: length 0 stands for the text length of the buffer plus its zero
    // byte. Decrypt: length 0 deciphers nothing (enciphered bytes are no text).
    unsigned char* Encrypt(void* buffer, int length = 0);
    unsigned char* Decrypt(void* buffer, int length = 0);

    void EncryptBlock(unsigned char* block);
    void DecryptBlock(unsigned char* block);

private:
    void BuildBoxes();
    void ExpandKey(const unsigned char* key);
    void AddRoundKey(unsigned char state[4][4], int round) const;

    unsigned char m_sbox[256];
    unsigned char m_invSbox[256];
    unsigned char m_roundKeys[11][4][4];  // [round][row][column]
};
