#!/usr/bin/env python3
"""Writes software packages (zip archives) for the upgrade tests: make_package.py <kind> <out>."""
import struct
import sys
import warnings
import zipfile

warnings.simplefilter("ignore")  # the repeated name is meant

WHEN = (2021, 3, 4, 5, 6, 8)


class GbkInfo(zipfile.ZipInfo):
    """An entry whose name is stored as GBK bytes without the UTF-8 flag."""

    def _encodeFilenameFlags(self):
        return self.filename.encode("gbk"), self.flag_bits & ~0x800


def entry(name, mode=None, cls=zipfile.ZipInfo):
    info = cls(name, WHEN)
    info.compress_type = zipfile.ZIP_DEFLATED
    if mode is not None:
        info.create_system = 3
        info.external_attr = mode << 16
    return info


def tree(z):
    z.writestr(entry("empty/"), b"")
    z.writestr(entry("empty/inner/"), b"")
    z.writestr(entry("sub/dir/file.bin"), bytes(range(256)) * 3)
    z.writestr(entry("文档/说明.txt"), "说明".encode("utf-8"))
    z.writestr(entry("旧/名.txt", cls=GbkInfo), b"gbk")
    z.writestr(entry("block.bin"), b"\x5a" * 8192)
    z.writestr(entry("bin/tool", mode=0o100755), b"#!/bin/sh\nexit 0\n")
    z.writestr(entry("dup.txt"), b"first")
    z.writestr(entry("dup.txt"), b"second")


def install(z):
    z.writestr(entry("sub/file.txt"), b"installed")
    z.writestr(entry("Zorvik", mode=0o100755), open(sys.argv[3], "rb").read())


def hostile(name):
    def write(z):
        z.writestr(entry("good.txt"), b"good")
        z.writestr(entry(name), b"evil")
    return write


def symlink(z):
    z.writestr(entry("good.txt"), b"good")
    z.writestr(entry("link", mode=0o120777), b"/etc/passwd")


KINDS = {
    "tree": tree,
    "install": install,
    "dotdot": hostile("../evil"),
    "backslash-dotdot": hostile("..\\evil"),
    "absolute": hostile("/abs"),
    "drive": hostile("C:/x"),
    "climb": hostile("a/../../x"),
    "long-name": hostile("n" * 300),
    "symlink": symlink,
}


def main():
    kind, out = sys.argv[1], sys.argv[2]
    if kind == "bad-crc":
        with zipfile.ZipFile(out, "w") as z:
            info = entry("good.txt")
            info.compress_type = zipfile.ZIP_STORED
            z.writestr(info, b"payload-payload")
        data = bytearray(open(out, "rb").read())
        at = data.index(b"payload-payload")
        data[at] ^= 0xFF
        open(out, "wb").write(bytes(data))
        return
    if kind == "size-lie":
        # Deflated data whose declared size is larger than the data and whose CRC does not match it.
        with zipfile.ZipFile(out, "w") as z:
            z.writestr(entry("good.txt"), b"payload-" * 100)
        data = bytearray(open(out, "rb").read())
        for signature, crc_at, size_at in ((b"PK\x03\x04", 14, 22), (b"PK\x01\x02", 16, 24)):
            at = data.index(signature)
            size = struct.unpack_from("<I", data, at + size_at)[0]
            struct.pack_into("<I", data, at + size_at, size + 1000)
            data[at + crc_at] ^= 0xFF
        open(out, "wb").write(bytes(data))
        return
    if kind in ("zeros", "two-zeros"):
        # Entries of megabytes of zeros (sys.argv[3] MiB each): a tiny archive, a large tree.
        size = int(sys.argv[3]) << 20
        with zipfile.ZipFile(out, "w") as z:
            for name in ("a.bin", "b.bin")[: 1 if kind == "zeros" else 2]:
                z.writestr(entry(name), bytes(size))
        return
    with zipfile.ZipFile(out, "w") as z:
        KINDS[kind](z)


if __name__ == "__main__":
    main()
