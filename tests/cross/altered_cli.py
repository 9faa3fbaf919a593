#!/usr/bin/env python3
"""A ratiowise-cli with one planted fault, to show that compare_cli.py catches it:

    altered_cli.py FAULT REAL_CLI ARGUMENT...

runs REAL_CLI with the arguments and passes its output on unchanged, except for one fault:

- last-bit: `point` at HTT 280 prints a memory clock one unit in the last place too high
  (224.00000000000003 instead of 224), as a different rounding would;
- pixel: a chart written as PPM has the lowest bit of one colour channel flipped in the middle
  of the picture, as a curve one shade off would;
- crash: a chart one pixel wide ends with the status of an abort after writing its output.
"""

import subprocess
import sys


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
    elif fault == "crash" and "chart" in args and "--width=1" in args:
        status = 134
    elif fault not in ("last-bit", "pixel", "crash"):
        sys.exit(f"altered_cli: unknown fault {fault}")
    sys.stdout.buffer.write(stdout)
    sys.stderr.buffer.write(proc.stderr)
    return status


if __name__ == "__main__":
    sys.exit(main())
