#!/usr/bin/env python3
"""Reads the cleaning procedures out of a board's parameter image (the raw "EEPROM设置" buffer,
byte n = EEPROM address n), written without the program's code: from byte 1100, for each procedure
a 4-byte little-endian signed step count and that many 11-byte step records, kept clear of the
reserved bytes 2289 to 3988. Prints JSON: one list of decoded steps per procedure.

usage: clean_table_reader.py IMAGE PROCEDURES
"""
import json
import struct
import sys

TABLE_START = 1100
SHIFT = 1710


def crc8_poly31(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = ((crc << 1) ^ 0x31) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


def decode_step(record):
    kind = record[0]
    step = {"type": kind,
            "complement_ok": (record[0] + record[1]) == 255,
            "crc_ok": crc8_poly31(record[:10]) == record[10]}
    if kind == 0:
        step["seconds"] = record[2]
    elif kind in (4, 13, 14):
        step["distance"], step["speed"] = struct.unpack_from("<II", record, 2)
    elif kind in (5, 6, 11, 12):
        step["distance"] = struct.unpack_from("<I", record, 2)[0]
    elif kind == 7:
        step["whole_seconds"] = record[2]
        step["tenths"] = record[5]
        step["pumps"] = [struct.unpack_from("<H", record, 3)[0], struct.unpack_from("<H", record, 6)[0],
                         struct.unpack_from("<H", record, 8)[0]]
    elif kind == 8:
        step["flash_byte"] = record[2]
        word = struct.unpack_from("<H", record, 3)[0]
        step["strength"], step["frequency"] = word >> 4, word & 0x0F
        step["stack_height"] = struct.unpack_from("<I", record, 5)[0]
        step["flash_seconds"] = record[9]
    elif kind == 9:
        step["outputs"] = struct.unpack_from("<I", record, 2)[0]
    return step


def read_table(image, procedures):
    pos = TABLE_START
    table = []
    for _ in range(procedures):
        if 2286 <= pos <= 2290:
            pos += SHIFT
        count = struct.unpack_from("<i", image, pos)[0]
        pos += 4
        steps = []
        for _ in range(max(count, 0)):
            if 2279 <= pos <= 2290:
                pos += SHIFT
            steps.append(decode_step(image[pos:pos + 11]))
            pos += 11
        table.append(steps)
    return table


def main():
    with open(sys.argv[1], "rb") as f:
        image = f.read()
    json.dump(read_table(image, int(sys.argv[2])), sys.stdout)


if __name__ == "__main__":
    main()
