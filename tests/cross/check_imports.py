#!/usr/bin/env python3
"""Reads the import tables of Windows programs and fails on any DLL that not every Windows has.

    check_imports.py OBJDUMP FILE_OR_FOLDER...

OBJDUMP is mingw-w64's (x86_64-w64-mingw32-objdump); a folder stands for the .exe files in it.
The programs are linked statically, so they may import only the system's own DLLs: kernel32,
user32, gdi32, comctl32, comdlg32, shell32, ole32, windowscodecs and the C runtime (msvcrt, or
ucrtbase and its api-ms-win-crt-* sets). Prints every program with what it imports; exit
status 1 when one imports anything else (named), 2 when there is no program to read.
"""

import fnmatch
import os
import subprocess
import sys

ALLOWED = ["kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "comdlg32.dll",
           "shell32.dll", "ole32.dll", "windowscodecs.dll", "msvcrt.dll", "ucrtbase.dll",
           "api-ms-win-crt-*.dll"]


def imports_of(objdump, path):
    listing = subprocess.run([objdump, "-p", path], capture_output=True, text=True, check=True)
    return [line.split("DLL Name:", 1)[1].strip() for line in listing.stdout.splitlines()
            if "DLL Name:" in line]


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    objdump, paths = sys.argv[1], sys.argv[2:]
    programs = []
    for path in paths:
        if os.path.isdir(path):
            programs += sorted(os.path.join(path, name) for name in os.listdir(path)
                               if name.lower().endswith(".exe"))
        else:
            programs.append(path)
    if not programs:
        print("check_imports: no program to read in " + " ".join(paths), file=sys.stderr)
        return 2
    foreign = 0
    for program in programs:
        dlls = imports_of(objdump, program)
        others = [d for d in dlls if not any(fnmatch.fnmatch(d.lower(), a) for a in ALLOWED)]
        print(f"{os.path.basename(program)}: {' '.join(dlls) or '(no imports)'}")
        for dll in others:
            print(f"    {dll} is not a DLL that every Windows has")
        foreign += len(others)
    print(f"check_imports: {len(programs)} programs, {foreign} foreign imports")
    return 1 if foreign else 0


if __name__ == "__main__":
    sys.exit(main())
