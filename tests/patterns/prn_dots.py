#!/usr/bin/env python3
"""Independent reader of a PRN stream: an 84-byte little-endian header, then per row four planes
of L bytes holding 2-bit dots, most significant bit first. Prints the header fields, then one line
"row dot plane value" for every dot that is not 0."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
magic, _, width, height, channels, bits, xdpi, ydpi, _, line, _, _ = struct.unpack_from("<12I", data, 0)
print("header", width, height, channels, bits, xdpi, ydpi, line)
body = data[84:]
row_bytes = channels * line
rows = len(body) // row_bytes if row_bytes else 0
print("rows", rows)
for r in range(rows):
    row = body[r * row_bytes:(r + 1) * row_bytes]
    for p in range(channels):
        plane = row[p * line:(p + 1) * line]
        for d in range(line * 4):
            v = (plane[d // 4] >> (6 - 2 * (d % 4))) & 3
            if v:
                print(r, d, p, v)
