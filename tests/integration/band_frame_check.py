#!/usr/bin/env python3
"""Checks the band frames a simulated board recorded in its pcap file.

Reads the capture on its own (classic pcap, either byte order) and takes the band frames sent to
the board: 832-byte raw frames of frame type 0 from the PC. Each must carry the board's address,
the fixed source tail, length 832, a checksum word that makes its 208 big-endian words sum to 0,
and band and frame indices that run 0 .. n-1 once per band in order. With an expectation file
(JSON: {"boardByte": B, "bands": [{"band": i, "frames": n, "hex": bytes}, ...]}) the bands must be
exactly those, in that order, and the frames of each band, concatenated, must be those bytes.

Prints one line per fault and exits 1 when there was any; exits 0 and prints a summary otherwise.
"""
import json
import struct
import sys

FRAME_BYTES = 832
SOURCE_TAIL = bytes([0xFC, 0x98, 0x10, 0x99])
HEAD_TAIL = bytes([0x34, 0x56, 0x78])


def read_pcap(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 24:
        raise ValueError("no pcap global header")
    magic = data[:4]
    if magic in (b"\xd4\xc3\xb2\xa1", b"\x4d\x3c\xb2\xa1"):
        order = "<"
    elif magic in (b"\xa1\xb2\xc3\xd4", b"\xa1\xb2\x3c\x4d"):
        order = ">"
    else:
        raise ValueError("not a pcap file")
    linktype = struct.unpack(order + "I", data[20:24])[0]
    if linktype != 1:
        raise ValueError("link type %d is not Ethernet" % linktype)
    pos = 24
    frames = []
    while pos + 16 <= len(data):
        _, _, caplen, _ = struct.unpack(order + "IIII", data[pos:pos + 16])
        pos += 16
        if pos + caplen > len(data):
            raise ValueError("truncated record at byte %d" % (pos - 16))
        frames.append(data[pos:pos + caplen])
        pos += caplen
    return frames


def is_band_frame(frame):
    if len(frame) != FRAME_BYTES or frame[8:12] != SOURCE_TAIL:
        return False
    return struct.unpack(">H", frame[14:16])[0] == 0


def words_sum(frame):
    total = 0
    for (w,) in struct.iter_unpack(">I", frame[:len(frame) // 4 * 4]):
        total = (total + w) & 0xFFFFFFFF
    return total


def check(frames, expected):
    faults = []
    bands = []  # [band index, frame count, frame bytes]
    board_byte = expected.get("boardByte") if expected else None
    for n, frame in enumerate(frames):
        if not is_band_frame(frame):
            continue
        where = "frame %d" % n
        if board_byte is not None and frame[0] != board_byte:
            faults.append("%s: board byte %d, not %d" % (where, frame[0], board_byte))
        if frame[1:4] != HEAD_TAIL:
            faults.append("%s: destination %s" % (where, frame[0:6].hex()))
        length = struct.unpack(">H", frame[12:14])[0] & 0x0FFF
        if length != FRAME_BYTES:
            faults.append("%s: length field %d" % (where, length))
        if words_sum(frame) != 0:
            faults.append("%s: checksum" % where)
        band, index = struct.unpack(">II", frame[16:24])
        if not bands or bands[-1][0] != band or index == 0:
            bands.append([band, 0, bytearray()])
        current = bands[-1]
        if index != current[1]:
            faults.append("%s: band %d frame index %d where %d was due" % (where, band, index, current[1]))
        current[1] = index + 1
        current[2] += frame
    for k in range(1, len(bands)):
        if bands[k][0] < bands[k - 1][0]:
            faults.append("band %d follows band %d" % (bands[k][0], bands[k - 1][0]))
    if expected is not None:
        want = expected["bands"]
        if len(want) != len(bands):
            faults.append("%d bands recorded, %d expected: %s" %
                          (len(bands), len(want), [b[0] for b in bands]))
        for got, exp in zip(bands, want):
            if got[0] != exp["band"] or got[1] != exp["frames"]:
                faults.append("band %d with %d frames, expected band %d with %d" %
                              (got[0], got[1], exp["band"], exp["frames"]))
            elif bytes(got[2]) != bytes.fromhex(exp["hex"]):
                faults.append("band %d: frame bytes differ" % got[0])
    return faults, bands


def main(argv):
    if len(argv) not in (2, 3):
        print("usage: band_frame_check.py CAPTURE.pcap [EXPECTED.json]", file=sys.stderr)
        return 2
    try:
        frames = read_pcap(argv[1])
    except (OSError, ValueError) as e:
        print("capture: %s" % e)
        return 1
    expected = None
    if len(argv) == 3:
        with open(argv[2]) as f:
            expected = json.load(f)
    faults, bands = check(frames, expected)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("%d bands, %d band frames" % (len(bands), sum(b[1] for b in bands)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
