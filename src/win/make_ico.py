#!/usr/bin/env python3
"""Writes a Windows icon file (.ico) from square PNG pictures, one entry per picture.

usage: make_ico.py OUT.ico IN.png...

Each entry holds its PNG file unchanged, as Windows reads icons since Vista; the header and the
directory are the only bytes written here, so the same pictures always give the same file.
"""
import struct
import sys


def png_size(data: bytes, name: str) -> tuple[int, int]:
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"make_ico.py: {name} is no PNG file")
    return struct.unpack(">II", data[16:24])


def main() -> None:
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out, inputs = sys.argv[1], sys.argv[2:]
    entries = []
    for name in inputs:
        with open(name, "rb") as f:
            data = f.read()
        width, height = png_size(data, name)
        if width > 256 or height > 256:
            sys.exit(f"make_ico.py: {name} is {width}x{height}, more than an icon holds (256)")
        entries.append((width, height, data))
    entries.sort(key=lambda e: e[0])

    header = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(header) + 16 * len(entries)
    directory = b""
    images = b""
    for width, height, data in entries:
        # 256 is written as 0; the colour count 0 and 32 bits per pixel for a true-colour PNG.
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32,
                                 len(data), offset + len(images))
        images += data
    with open(out, "wb") as f:
        f.write(header + directory + images)


if __name__ == "__main__":
    main()
