#!/usr/bin/env python3
"""Reads one history file with its own record layout and prints what it holds as JSON.

Usage: history_reader.py print|clean|warn|voltage FILE

Output: {"size": file bytes, "recordSize": n, "records": [...]} with one object per whole
record. Text fields come back as {"text": GBK-decoded text or null, "bytes": length before the
first NUL, "clean": NUL-terminated with only zeros after the text}; reserved fields as true when
all zero. A missing file gives size -1 and no records.
"""
import json
import os
import struct
import sys

LAYOUTS = {
    "print": ("<20s255sci9d40s",
              ["time", "jobName", "cancelMark", "passCount", "area", "copiesDone", "length",
               "bigDrops", "middleDrops", "smallDrops", "copiesTotal", "hours", "inkMl",
               "reserved"]),
    "clean": ("<20s132s2d64s", ["time", "name", "printArea", "printLength", "reserved"]),
    "warn": ("<20s192s", ["time", "text"]),
    "voltage": ("<20s5i64s",
                ["time", "board", "channel", "head", "oldVoltage", "newVoltage", "reserved"]),
}


def text_field(raw):
    end = raw.find(b"\0")
    body = raw if end < 0 else raw[:end]
    try:
        text = body.decode("gbk")
    except UnicodeDecodeError:
        text = None
    clean = end >= 0 and not any(raw[end:])
    return {"text": text, "bytes": len(body), "clean": clean}


def field(name, value):
    if name == "reserved":
        return not any(value)
    if name == "cancelMark":
        return value.decode("latin-1")
    if isinstance(value, bytes):
        return text_field(value)
    return value


def main():
    kind, path = sys.argv[1], sys.argv[2]
    fmt, names = LAYOUTS[kind]
    size = struct.calcsize(fmt)
    if not os.path.isfile(path):
        print(json.dumps({"size": -1, "recordSize": size, "records": []}))
        return 0
    with open(path, "rb") as f:
        data = f.read()
    whole = len(data) - len(data) % size
    records = []
    for values in struct.iter_unpack(fmt, data[:whole]):
        records.append({n: field(n, v) for n, v in zip(names, values)})
    print(json.dumps({"size": len(data), "recordSize": size, "records": records}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
