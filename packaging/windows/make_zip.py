#!/usr/bin/env python3
"""Writes the portable Windows archive: each file at the top of the archive, under its name.

usage: make_zip.py OUT.zip NAME=PATH...

The files are stored as they are (the README already has Windows line ends). Every entry
carries the same fixed time, so the same files always give the same archive.
"""
import sys
import zipfile

STAMP = (2026, 1, 1, 0, 0, 0)


def main() -> None:
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out = sys.argv[1]
    with zipfile.ZipFile(out, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for entry in sys.argv[2:]:
            name, _, path = entry.partition("=")
            if not name or not path:
                sys.exit(f"make_zip.py: '{entry}' is not NAME=PATH")
            with open(path, "rb") as f:
                data = f.read()
            info = zipfile.ZipInfo(name, date_time=STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data)


if __name__ == "__main__":
    main()
