#!/usr/bin/env python3
"""The cursor line of a selected sweet spot, found in a screenshot of the chart area.

usage: cursor_column.py SHOT REFERENCE TABLE.csv HTT

SHOT and REFERENCE are binary PPM (P6) pictures of one size: the chart area as the screen
shows it and the plain chart as `ratiowise-cli chart` draws it. Exactly one column may differ,
and every pixel of it must be the line's colour, fuchsia, which the chart never paints. TABLE.csv is `ratiowise-cli table` for the chart's width: the HTT of that column
must be the nearest to HTT of all columns. Prints the column; exits 1 with the reason otherwise.
"""
import csv
import sys

FUCHSIA = bytes((255, 0, 255))


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos : pos + 1].isspace():
            pos += 1
        if data[pos : pos + 1] == b"#":
            while data[pos : pos + 1] != b"\n":
                pos += 1
            continue
        start = pos
        while not data[pos : pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or int(fields[3]) != 255:
        sys.exit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1 : pos + 1 + width * height * 3]


def main():
    shot_path, reference_path, table_path, htt_text = sys.argv[1:5]
    w, h, shot = read_ppm(shot_path)
    rw, rh, reference = read_ppm(reference_path)
    if (w, h) != (rw, rh):
        print(f"the shot is {w}x{h}, the reference {rw}x{rh}")
        return 1
    columns = set()
    for i in range(0, len(shot), 3):
        if shot[i : i + 3] != reference[i : i + 3]:
            columns.add((i // 3) % w)
    if len(columns) != 1:
        shown = sorted(columns)[:10]
        print(f"{len(columns)} columns differ from the plain chart (first: {shown})")
        return 1
    column = columns.pop()
    for y in range(h):
        i = (y * w + column) * 3
        if shot[i : i + 3] != FUCHSIA:
            print(f"column {column} at row {y} is {tuple(shot[i : i + 3])}, not fuchsia")
            return 1
    with open(table_path, newline="") as f:
        htts = [float(row["HTT"]) for row in csv.DictReader(f)]
    if len(htts) != w:
        print(f"the table has {len(htts)} columns, the chart {w}")
        return 1
    target = float(htt_text)
    distance = [abs(x - target) for x in htts]
    if distance[column] != min(distance):
        best = distance.index(min(distance))
        print(f"the line is at column {column} (HTT {htts[column]}), not at {best} "
              f"(HTT {htts[best]}), the nearest to {target}")
        return 1
    print(column)
    return 0


if __name__ == "__main__":
    sys.exit(main())
