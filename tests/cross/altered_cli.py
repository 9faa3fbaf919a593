#!/usr/bin/env python3
"""A ratiowise-cli with one planted fault, to show that compare_cli.py catches it:

    altered_cli.py FAULT REAL_CLI ARGUMENT...

runs REAL_CLI with the arguments and passes its output on unchanged, except for one fault:

- last-bit: `point` at HTT 280 prints a memory clock one unit in the last place too high
  (224.00000000000003 instead of 224), as a different rounding would;
- pixel: a chart written as PPM has the lowest bit of one colour channel flipped in the middle
  of the picture, as a curve one shade off would;
- crash: a chart one pixel wide ends with the status of an abort after writing its output;
- span-end: `spans --json` gives the first span's last HTT as the double above it, as a
  boundary found one double too late would;
- png-encoding: a chart written as PNG is encoded again, unfiltered and at another compression
  level, with the same pixels, as another PNG encoder would write it;
- png-pixel: the same, with the lowest bit of one colour channel flipped in the middle of the
  picture.
"""

import math
import os
import re
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_cli import decode_png  # noqa: E402


def encode_png(width, height, colour, rows):
    """A PNG of 8-bit samples with filter type 0 on every row."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body))
    header = struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)
    data = zlib.compress(b"".join(b"\0" + row for row in rows), 1)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) +
            chunk(b"IEND", b""))


def reencode_png(path, flip):
    with open(path, "rb") as f:
        width, height, colour, rows = decode_png(f.read())
    if flip:
        middle = bytearray(rows[height // 2])
        middle[len(middle) // 2] ^= 1
        rows[height // 2] = bytes(middle)
    with open(path, "wb") as f:
        f.write(encode_png(width, height, colour, rows))


def main():
    fault, real, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    proc = subprocess.run([real] + args, capture_output=True)
    stdout, status = proc.stdout, proc.returncode
    if fault == "last-bit" and "point" in args and "280" in args:
        stdout = stdout.replace(b'"MemClock":224}', b'"MemClock":224.00000000000003}', 1)
    elif fault == "pixel":
        out = next((a[len("--out="):] for a in args if a.startswith("--out=")), "")
        if out.endswith(".ppm") and status == 0:
            with open(out, "r+b") as f:
                data = bytearray(f.read())
                data[len(data) // 2] ^= 1
                f.seek(0)
                f.write(data)
    elif fault == "span-end" and "spans" in args and "--json" in args:
        def later(match):
            return b'"To":' + repr(math.nextafter(float(match.group(1)), math.inf)).encode()
        stdout = re.sub(rb'"To":([^,}]+)', later, stdout, count=1)
    elif fault == "crash" and "chart" in args and "--width=1" in args:
        status = 134
    elif fault in ("png-encoding", "png-pixel"):
        out = next((a[len("--out="):] for a in args if a.startswith("--out=")), "")
        if out.endswith(".png") and status == 0:
            reencode_png(out, fault == "png-pixel")
    elif fault not in ("last-bit", "pixel", "crash", "span-end"):
        sys.exit(f"altered_cli: unknown fault {fault}")
    sys.stdout.buffer.write(stdout)
    sys.stderr.buffer.write(proc.stderr)
    return status


if __name__ == "__main__":
    sys.exit(main())
