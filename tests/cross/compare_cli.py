#!/usr/bin/env python3
"""Runs two builds of ratiowise-cli on the same argument lists and compares what they give back
byte for byte: standard output, standard error, the exit status and the chart files.

    compare_cli.py [--seed N] [--settings N] [--workdir DIR] [--png-pixels]
                   [--system-texts-differ] REFERENCE -- CANDIDATE...

REFERENCE is the program taken as right (the x86-64 build); CANDIDATE is the command that runs
the other build, with whatever runs it in front: a runner prefix such as
`qemu-aarch64 -L /usr/aarch64-linux-gnu build-aarch64/bin/ratiowise-cli`, or
`cmake/toolchains/wine-run.sh build-windows/wineprefix build-windows/bin/ratiowise-cli.exe`.
PNG files are compared byte for byte, or with --png-pixels by what they decode to (size, colour
type and every pixel), for a build whose PNG encoder is another one (the Windows Imaging
Component). With --system-texts-differ the reason a failed write gives, which is the system's
own text (Windows words it otherwise), is left out of the comparison of standard error. The runs
are:

- `point --json` for the worked examples of the operating-point choice and the chart, and for
  the HTT range of a number of random settings (a seeded generator, so a failure can be run
  again with the seed that it prints);
- `settings --json` for each random setting, so both builds read every text alike;
- `table` (CSV and JSON) for the worked examples and for every fifth random setting;
- `chart` at four sizes with the default settings (559 x 424, the odd 97 x 61, 1920 x 1080 and
  a single pixel), with the settings of awkward cases and with a few random settings, as PNG
  and as PPM;
- a chart written into a folder named "Übertakten", and one into a folder that does not exist
  there, which fails with the same message, naming the path in UTF-8, and the same status;
- `spans` and `spots` (CSV and JSON) for the default, a wide, a negative and reversed and a
  one-double range, grid steps of 1, 0.1, 0.25 and 0 (no grid), refusals, and for every fifth
  random setting (with a generator of their own, so the runs above stay as they were).

Every run gets LC_ALL=C (or the locale --locale names), so the readout texts take the point as
their decimal separator on both sides. wine reads a program's arguments in the charset of that
locale, so a Windows candidate runs under C.UTF-8, where the point is the separator too. The chart writes into a folder of its own for each side, under the same file name, so
any text that names the file is the same too. Exit status 0 when every run matches, 1 when any
differs (each difference is described: the arguments and the first differing line or bytes).
"""

import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

# The default limits, as the window starts.
DEFAULTS = {
    "cpu-min": 2200.0,
    "cpu-max": 2400.0,
    "cpu-graph-min": 2050.0,
    "max-mult": 10.0,
    "mem-min": 240.0,
    "mem-max": 260.0,
    "mem-graph-min": 200.0,
    "ldt-min": 800.0,
    "ldt-max": 1000.0,
    "ldt-graph-min": 600.0,
    "htt-min": 200.0,
    "htt-max": 300.0,
}

# The worked examples of the operating-point choice: settings and the HTT values they are
# checked at.
WORKED_POINTS = [
    ([], ["250", "200", "240", "280", "300", "0.5", "0.1", "-5", "0", "50", "1e-320", "1e308"]),
    # Columns 250, 249, 252 and 224 of the 559 x 424 chart (the table below has every column).
    (["--max-mult=10.0"], ["244.80286738351253", "244.6236559139785", "245.16129032258064",
                           "240.14336917562724"]),
    # One ratio at a time: 2:3 and 11:12 divide by one more than the exact quotient at their
    # exact multiples, 5:6 and 5:7 by the exact one.
    (["--ratios=00000100"], ["200", "150", "100"]),
    (["--ratios=01000000"], ["200", "250", "181.8181818181818"]),
    (["--ratios=00100000"], ["300", "266.6666666666667"]),
    (["--ratios=00001000"], ["200", "160"]),
    (["--cpu-max=100", "--cpu-min=50", "--mem-max=100", "--mem-min=50", "--ratios=11111111"],
     ["200"]),  # ties: the first visited wins
    (["--max-mult=40"], ["50"]),  # the 50-half-step cap
    (["--max-mult=0"], ["250"]),
    (["--max-mult=-3.5"], ["250"]),
    (["--ratios=00000000"], ["250"]),
    (["--ldt-mults=0000000"], ["250"]),
    (["--ldt-max=300", "--ldt-mults=1111111"], ["250"]),
    (["--cpu-min=2400"], ["250"]),  # a window of zero width
    (["--mem-min=260"], ["250"]),
    (["--max-mult=10.25"], ["250"]),
    (["--max-mult=10.3"], ["250"]),
    (["--max-mult=10.75"], ["250"]),
    (["--cpu-max=1.7976931348623157e308", "--cpu-min=-1.7976931348623157e308",
      "--mem-max=1e-300", "--mem-min=1e-300", "--ldt-max=1.7976931348623157e308",
      "--max-mult=1e9"], ["1.7976931348623157e308", "-1e308", "1e-320", "0", "250"]),
]

WORKED_TABLES = [
    ([], ["--width=559"]),
    ([], ["--json", "--width=559"]),
    ([], ["--width=101"]),
    ([], ["--width=401"]),
    ([], ["--width=1"]),
    (["--decimal-separator=,"], ["--width=101"]),
    (["--ratios=00000000"], ["--width=1"]),
    (["--htt-min=-3.5", "--htt-max=2"], ["--width=50"]),
    (["--htt-min=300", "--htt-max=200"], ["--json", "--width=77"]),
]

# Spans and spots: the defaults, every ratio and multiplier, a negative and reversed range, a
# wide one, one double, no memory ratio, minimums that missing clocks meet, and refusals.
EVERYTHING = ["--ratios=11111111", "--ldt-mults=1111111"]
WIDE = ["--htt-min=1", "--htt-max=1000"] + EVERYTHING
WORKED_SPANS = [
    ([], ["spans"]),
    ([], ["spans", "--json"]),
    (EVERYTHING, ["spans", "--json"]),
    (EVERYTHING, ["spans", "--json", "--from=2", "--to=-3.5"]),
    (WIDE, ["spans", "--json"]),
    (WIDE, ["spans"]),
    (["--decimal-separator=,"], ["spans"]),
    (["--ratios=00000000"], ["spans", "--json"]),
    ([], ["spans", "--from=250", "--to=250"]),
    ([], ["spans", "--json", "--from=244.80286738351253", "--to=244.80286738351256"]),
    ([], ["spans", "--from=abc"]),
    (EVERYTHING, ["spans", "--json", "--from=-1e100", "--to=0"]),
    # Boundaries that roundings alone decide over a wide range: refused rather than settled.
    (["--cpu-max=0"], ["spans", "--json", "--from=-1e-6", "--to=-1e-10"]),
]
WORKED_SPOTS = [
    ([], ["spots"]),
    ([], ["spots", "--json", "--count=0"]),
    ([], ["spots", "--step=0.1", "--count=0"]),
    ([], ["spots", "--json", "--step=0.1", "--count=0"]),
    (EVERYTHING, ["spots", "--json", "--step=0.1", "--from=300", "--to=-5", "--count=0"]),
    (WIDE, ["spots", "--json", "--step=0.25", "--count=0"]),
    (WIDE, ["spots", "--step=0.1", "--count=25"]),
    ([], ["spots", "--json", "--step=0"]),
    (["--decimal-separator=,"], ["spots", "--step=0.1"]),
    (["--ratios=00000000", "--cpu-min=-1", "--mem-min=-1", "--ldt-min=-1"], ["spots", "--json"]),
    ([], ["spots", "--step=0.000001"]),
    ([], ["spots", "--from=250", "--to=250", "--step=1e-300"]),
    ([], ["spots", "--count=-1"]),
]
SPOT_STEPS = ["1", "0.1", "0.25", "0", "2.5", "0.01", "1e-3"]

CHART_SIZES = [(559, 424), (97, 61), (1920, 1080), (1, 1)]

WORKED_CHARTS = [
    # The edge cases of the chart: a raster 422 high, HTT falling from left to right, a range
    # with negative HTTs, every column one MHz, and a graph minimum of the LDT near its maximum.
    ([], 559, 422, "png"),
    ([], 559, 424, "ppm"),
    (["--htt-min=300", "--htt-max=200"], 200, 150, "png"),
    (["--htt-min=-3.5", "--htt-max=20"], 301, 200, "png"),
    ([], 101, 64, "png"),
    (["--ldt-graph-min=999.9999999", "--ratios=01000010", "--htt-min", "180"], 97, 61, "png"),
    (["--mem-graph-min=-5", "--ratios=00000000"], 120, 90, "ppm"),
]


# A folder name that is no ASCII: the arguments and the paths must reach the file system as
# Unicode on both sides.
UNICODE_FOLDER = "Übertakten"


def decode_png(data):
    """The size, colour type and pixel rows of a PNG of 8-bit samples without interlacing, as
    (width, height, colour_type, rows). Raises ValueError for anything else or a broken file."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    position, header, compressed = 8, None, []
    while position + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        crc = data[position + 8 + length:position + 12 + length]
        if len(body) != length or len(crc) != 4:
            raise ValueError(f"chunk {kind!r} cut short")
        if struct.unpack(">I", crc)[0] != zlib.crc32(kind + body):
            raise ValueError(f"chunk {kind!r} fails its CRC")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed.append(body)
        elif kind == b"IEND":
            break
        position += 12 + length
    if header is None:
        raise ValueError("no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        raise ValueError(f"bit depth {depth}, colour type {colour}, interlace {interlace}: "
                         "not decoded here")
    raw = zlib.decompress(b"".join(compressed))
    stride = width * channels
    if len(raw) != (stride + 1) * height:
        raise ValueError(f"{len(raw)} bytes of image data for {width} x {height}")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
            elif kind != 0:
                raise ValueError(f"row {y}: filter type {kind}")
        rows.append(bytes(line))
        previous = line
    return width, height, colour, rows


def describe_png(a, b):
    """What differs between two PNG files' decoded pictures, or None when they are alike."""
    try:
        pictures = [decode_png(a), decode_png(b)]
    except ValueError as error:
        return f"cannot decode: {error}"
    (wa, ha, ca, ra), (wb, hb, cb, rb) = pictures
    if (wa, ha, ca) != (wb, hb, cb):
        return (f"{wa} x {ha} pixels, colour type {ca} (reference) vs {wb} x {hb}, colour type "
                f"{cb} (candidate)")
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[ca]
    for y, (la, lb) in enumerate(zip(ra, rb)):
        if la != lb:
            i = next(i for i in range(len(la)) if la[i] != lb[i])
            x = i // channels
            pixel = slice(x * channels, (x + 1) * channels)
            return (f"{wa} x {ha} pixels, first differing pixel at x {x}, y {y}: "
                    f"reference {la[pixel].hex()} vs candidate {lb[pixel].hex()}")
    return None


class Runner:
    def __init__(self, reference, candidate, workdir, png_pixels=False, system_texts_differ=False,
                 locale="C"):
        # The runs start in folders of their own, so programs and files given relative to the
        # caller's folder are made absolute.
        absolute = [os.path.abspath(a) if os.path.exists(a) else a for a in candidate]
        self.sides = {"reference": [os.path.abspath(reference)], "candidate": absolute}
        self.workdir = workdir
        self.env = dict(os.environ, LC_ALL=locale)
        self.png_pixels = png_pixels
        self.system_texts_differ = system_texts_differ
        self.runs = 0
        self.differences = 0
        for side in self.sides:
            os.makedirs(os.path.join(workdir, side, UNICODE_FOLDER), exist_ok=True)

    def run(self, args, out_file=None):
        """Runs both sides with args; out_file is the name of the file that the run writes."""
        self.runs += 1
        results = {}
        for side, command in self.sides.items():
            folder = os.path.join(self.workdir, side)
            if out_file:
                path = os.path.join(folder, out_file)
                if os.path.exists(path):
                    os.remove(path)
            proc = subprocess.run(command + args, cwd=folder, env=self.env,
                                  capture_output=True, timeout=600)
            written = None
            if out_file and os.path.exists(os.path.join(folder, out_file)):
                with open(os.path.join(folder, out_file), "rb") as f:
                    written = f.read()
            results[side] = (proc.returncode, proc.stdout, proc.stderr, written)

        ref, cand = results["reference"], results["candidate"]
        problems = []
        if ref[0] != cand[0]:
            problems.append(f"exit status {ref[0]} (reference) vs {cand[0]} (candidate)")
        for name, index in (("stdout", 1), ("stderr", 2)):
            a, b = ref[index], cand[index]
            if name == "stderr" and self.system_texts_differ:
                a, b = without_write_reason(a), without_write_reason(b)
            if a != b:
                problems.append(f"{name}: " + describe_text(a, b))
        if out_file and ref[3] != cand[3]:
            if ref[3] is None or cand[3] is None:
                missing = "reference" if ref[3] is None else "candidate"
                problems.append(f"{out_file}: not written by the {missing}")
            elif self.png_pixels and out_file.endswith(".png"):
                difference = describe_png(ref[3], cand[3])
                if difference:
                    problems.append(f"{out_file}: {difference}")
            else:
                problems.append(f"{out_file}: " + describe_bytes(ref[3], cand[3]))
        if problems:
            self.differences += 1
            print(f"DIFFERS: ratiowise-cli {' '.join(args)}")
            for p in problems:
                print(f"    {p}")
        return ref


def without_write_reason(text):
    """Standard error with the system's reason cut from each "cannot write 'PATH': REASON"."""
    lines = text.split(b"\n")
    for i, line in enumerate(lines):
        if line.startswith(b"ratiowise-cli: cannot write '") and b"': " in line:
            lines[i] = line[:line.rindex(b"': ") + 3] + b"(the system's reason)"
    return b"\n".join(lines)


def describe_text(a, b):
    lines_a, lines_b = a.split(b"\n"), b.split(b"\n")
    for number, (la, lb) in enumerate(zip(lines_a, lines_b), start=1):
        if la != lb:
            return (f"first difference on line {number}:\n"
                    f"      reference: {la[:300]!r}\n      candidate: {lb[:300]!r}")
    return (f"{len(lines_a)} lines (reference) vs {len(lines_b)} lines (candidate); "
            + describe_bytes(a, b))


def describe_bytes(a, b):
    offset = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    start = max(0, offset - 8)
    return (f"{len(a)} bytes (reference) vs {len(b)} bytes (candidate), first difference at "
            f"byte {offset}:\n      reference [{start}:]: {a[start:offset + 8].hex(' ')}\n"
            f"      candidate [{start}:]: {b[start:offset + 8].hex(' ')}")


def random_number_text(rng, low, high):
    """A number between low and high written as a user might type it: whole or with a fraction,
    with up to 17 significant digits, in exponent form, with leading spaces or a plus sign."""
    value = rng.uniform(low, high)
    form = rng.randrange(8)
    if form == 0:
        text = str(round(value))
    elif form == 1:
        text = repr(value)  # every digit of the double
    elif form == 2:
        text = f"{value:.{rng.randrange(1, 6)}e}"
    else:
        text = f"{value:.{rng.randrange(0, 7)}f}"
    if rng.random() < 0.1:
        text = " " * rng.randrange(1, 4) + text
    if rng.random() < 0.05 and not text.lstrip().startswith("-"):
        text = "+" + text.lstrip()
    return text


def random_settings(rng):
    """A set of options: most near the defaults with fractional parts, some awkward (negative,
    reversed or zero-width ranges, tiny or huge values, multipliers beyond the cap, a text that
    is no number), and random ratio and LDT masks."""
    options = []
    awkward = rng.random() < 0.3
    for name, default in DEFAULTS.items():
        if name == "max-mult":
            if awkward and rng.random() < 0.3:
                text = rng.choice(["0", "0.25", "-3", "25", "40", "1e3", "10.75", "0.5"])
            else:
                text = random_number_text(rng, 3, 26)
        elif awkward and rng.random() < 0.25:
            text = rng.choice([
                random_number_text(rng, -default, default),
                random_number_text(rng, 0, 1e-3),
                random_number_text(rng, default, default * 1e6),
                str(DEFAULTS[paired(name)]),  # a zero-width range or scale
                "-1",
                ".",
            ])
        elif rng.random() < 0.5:
            text = random_number_text(rng, default * 0.8, default * 1.2)
        else:
            continue  # keep the default
        options.append(f"--{name}={text}")
    if rng.random() < 0.7:
        options.append("--ratios=" + "".join(rng.choice("01") for _ in range(8)))
    if rng.random() < 0.5:
        options.append("--ldt-mults=" + "".join(rng.choice("01") for _ in range(7)))
    if rng.random() < 0.04:
        options.append(f"--{rng.choice(list(DEFAULTS))}=1,5")  # a usage error on both sides
    rng.shuffle(options)
    return options


def paired(name):
    """The setting that makes a zero-width range or scale together with name: a minimum or a
    graph minimum goes with its maximum, a maximum with its minimum."""
    clock = name.split("-")[0]
    return f"{clock}-min" if name.endswith("-max") else f"{clock}-max"


def htts_for(rng, options):
    """HTT values spread over the options' HTT range and beyond it."""
    texts = {o.split("=", 1)[0][2:]: o.split("=", 1)[1] for o in options if "=" in o}
    try:
        low = float(texts.get("htt-min", DEFAULTS["htt-min"]))
        high = float(texts.get("htt-max", DEFAULTS["htt-max"]))
    except ValueError:
        low, high = DEFAULTS["htt-min"], DEFAULTS["htt-max"]
    if not (abs(low) < 1e12 and abs(high) < 1e12):
        low, high = DEFAULTS["htt-min"], DEFAULTS["htt-max"]
    values = [low, high, (low + high) / 2]
    values += [rng.uniform(min(low, high) - 20, max(low, high) + 20) for _ in range(5)]
    return [repr(v) for v in values] + [f"{rng.uniform(50, 400):.3f}"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, default=20240917)
    parser.add_argument("--settings", type=int, default=50, help="random settings (50)")
    parser.add_argument("--workdir", help="where the runs write (a temporary folder)")
    parser.add_argument("--locale", default="C", help="LC_ALL of every run (C)")
    parser.add_argument("--png-pixels", action="store_true",
                        help="compare PNG files by their decoded pixels, not their bytes")
    parser.add_argument("--system-texts-differ", action="store_true",
                        help="leave the system's reason for a failed write out of stderr")
    parser.add_argument("reference", help="the ratiowise-cli taken as right")
    parser.add_argument("candidate", nargs="+", help="the command that runs the other build")
    args = parser.parse_args()

    for program in (args.reference, args.candidate[0]):
        if shutil.which(program) is None:
            print(f"compare_cli: cannot run {program}", file=sys.stderr)
            return 2
    workdir = args.workdir or tempfile.mkdtemp(prefix="ratiowise-compare-")
    runner = Runner(args.reference, args.candidate, workdir, args.png_pixels,
                    args.system_texts_differ, args.locale)
    rng = random.Random(args.seed)
    print(f"compare_cli: seed {args.seed}, {args.settings} random settings, LC_ALL={args.locale}, "
          f"in {workdir}")
    print(f"  reference: {args.reference}\n  candidate: {' '.join(args.candidate)}", flush=True)

    for options, htts in WORKED_POINTS:
        runner.run(options + ["point", "--json"] + htts)
    runner.run(["point"] + WORKED_POINTS[0][1])
    for options, table in WORKED_TABLES:
        runner.run(options + ["table"] + table)
    for width, height in CHART_SIZES:
        runner.run(["chart", f"--width={width}", f"--height={height}", "--out=chart.png"],
                   "chart.png")
    for options, width, height, kind in WORKED_CHARTS:
        out = f"chart.{kind}"
        runner.run(options + ["chart", f"--width={width}", f"--height={height}", f"--out={out}"],
                   out)

    for kind in ("png", "ppm"):
        out = f"{UNICODE_FOLDER}/chart.{kind}"
        runner.run(["chart", "--width=97", "--height=61", f"--out={out}"], out)
    missing = f"{UNICODE_FOLDER}/nowhere/chart.png"
    runner.run(["--htt-min=190", "chart", "--width=9", "--height=9", f"--out={missing}"], missing)

    for options, command in WORKED_SPANS + WORKED_SPOTS:
        runner.run(options + command)

    spots_rng = random.Random(args.seed + 24)
    settings_with_errors = 0
    for number in range(args.settings):
        options = random_settings(rng)
        status = runner.run(options + ["settings", "--json"])[0]
        settings_with_errors += status != 0
        runner.run(options + ["point", "--json"] + htts_for(rng, options))
        if number % 5 == 0:
            width = rng.randrange(1, 700)
            json = ["--json"] if rng.random() < 0.5 else []
            runner.run(options + ["table"] + json + [f"--width={width}"])
        if number % 5 == 2:
            runner.run(options + ["spans", "--json"])
            step = spots_rng.choice(SPOT_STEPS)
            json = ["--json"] if spots_rng.random() < 0.5 else []
            runner.run(options + ["spots", f"--step={step}", "--count=0"] + json)
        if number % 10 == 3:
            width, height = rng.randrange(2, 800), rng.randrange(1, 600)
            kind = rng.choice(["png", "ppm"])
            runner.run(options + ["chart", f"--width={width}", f"--height={height}",
                                  f"--out=chart.{kind}"], f"chart.{kind}")

    print(f"compare_cli: {runner.runs} runs ({settings_with_errors} of the random settings "
          f"rejected by the reference), {runner.differences} differ")
    if args.workdir is None and runner.differences == 0:
        shutil.rmtree(workdir)
    return 1 if runner.differences else 0


if __name__ == "__main__":
    sys.exit(main())
