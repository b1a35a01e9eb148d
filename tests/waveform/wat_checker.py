#!/usr/bin/env python3
"""Independent reader of a waveform package (".wat"): deciphers the whole 16-byte blocks with
AES-128 ECB (libcrypto through ctypes; the tail stays plain), checks the header '<HHII', the two
CRC-32 values, word 1 and the CRC-8 check byte of every table, and prints the header and the five
file entries as JSON. Exits 1 with a message on the first check that fails.

usage: wat_checker.py PACKAGE KEY_HEX"""
import ctypes
import ctypes.util
import json
import struct
import sys
import zlib


def fail(text):
    print(text, file=sys.stderr)
    sys.exit(1)


def aes_ecb_decrypt(key, data):
    name = ctypes.util.find_library("crypto") or "libcrypto.so.3"
    lib = ctypes.CDLL(name)
    lib.EVP_CIPHER_CTX_new.restype = ctypes.c_void_p
    lib.EVP_aes_128_ecb.restype = ctypes.c_void_p
    lib.EVP_DecryptInit_ex.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]
    lib.EVP_CIPHER_CTX_set_padding.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.EVP_DecryptUpdate.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int), ctypes.c_char_p, ctypes.c_int]
    lib.EVP_CIPHER_CTX_free.argtypes = [ctypes.c_void_p]
    ctx = lib.EVP_CIPHER_CTX_new()
    lib.EVP_DecryptInit_ex(ctx, lib.EVP_aes_128_ecb(), None, key, None)
    lib.EVP_CIPHER_CTX_set_padding(ctx, 0)
    out = ctypes.create_string_buffer(len(data) + 16)
    n = ctypes.c_int(0)
    lib.EVP_DecryptUpdate(ctx, out, ctypes.byref(n), data, len(data))
    lib.EVP_CIPHER_CTX_free(ctx)
    return out.raw[:n.value]


def crc8(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


def main():
    path, key_hex = sys.argv[1], sys.argv[2]
    raw = open(path, "rb").read()
    whole = len(raw) // 16 * 16
    plain = aes_ecb_decrypt(bytes.fromhex(key_hex), raw[:whole]) + raw[whole:]
    if len(plain) < 2572:
        fail("shorter than the tables")
    ident, version, table_crc, content_crc = struct.unpack("<HHII", plain[:12])
    if zlib.crc32(plain[12:2572]) != table_crc:
        fail("table CRC-32 differs")
    if zlib.crc32(plain[12:]) != content_crc:
        fail("content CRC-32 differs")
    tables = []
    for t in range(5):
        words = struct.unpack("<256H", plain[12 + 512 * t:12 + 512 * (t + 1)])
        if words[1] != ident:
            fail("table %d: word 1 is %d, not the ID" % (t, words[1]))
        image = b"".join(struct.pack(">H", w) for w in words)
        if crc8(image[:511]) != (words[255] & 0xFF):
            fail("table %d: check byte differs" % t)
        tables.append(list(words))
    at, entries = 2572, []
    for row in range(5):
        if at + 260 > len(plain):
            fail("entry %d outside the package" % row)
        (length,) = struct.unpack("<I", plain[at:at + 4])
        field = plain[at + 4:at + 260]
        if b"\0" not in field:
            fail("entry %d: name without its zero byte" % row)
        name = field[:field.index(b"\0")].decode("gbk")
        data = plain[at + 260:at + 260 + length]
        if len(data) != length:
            fail("entry %d: length past the end" % row)
        entries.append({"name": name, "hex": data.hex()})
        at += 260 + length
    if at != len(plain):
        fail("%d bytes after the last entry" % (len(plain) - at))
    json.dump({"id": ident, "version": version, "length": len(raw), "plain_tail": len(raw) - whole,
               "tail_is_plain": raw[whole:] == plain[whole:], "tables": tables, "entries": entries}, sys.stdout)


if __name__ == "__main__":
    main()
