#!/usr/bin/env python3
"""Prints the figures of a ratiowise_bench JSON run and the ratios of the performance targets.

Every ratio compares two benchmarks of the same run (medians of the repetitions when there are
any, wall-clock time). Optionally compares the peak memory of two chart commands.
"""
import argparse
import json
import sys

UNIT_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

# 4 bytes a pixel.
RASTER_4K_BYTES = 3840 * 2160 * 4


def load_times(path):
    """Benchmark name -> (real ms, cpu ms): medians where the run has aggregates."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    plain, medians = {}, {}
    for b in data["benchmarks"]:
        scale = UNIT_TO_MS[b.get("time_unit", "ns")]
        times = (b["real_time"] * scale, b["cpu_time"] * scale)
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[b["run_name"]] = times
        else:
            plain.setdefault(b.get("run_name", b["name"]), times)
    return (medians or plain), data.get("context", {})


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("json")
    parser.add_argument("--rss-small-kib", type=int)
    parser.add_argument("--rss-big-kib", type=int)
    parser.add_argument("--summary", help="write the ratios and memory figures here as JSON")
    args = parser.parse_args()

    times, context = load_times(args.json)
    cpus = context.get("num_cpus", "?")
    mhz = context.get("mhz_per_cpu", "?")
    print(f"\nFigures (median wall-clock ms; {cpus} CPUs at {mhz} MHz, {context.get('date', '')})")
    width = max(len(n) for n in times)
    print(f"  {'benchmark':<{width}}  {'real ms':>10}  {'cpu ms':>10}")
    for name, (real, cpu) in times.items():
        print(f"  {name:<{width}}  {real:>10.4f}  {cpu:>10.4f}")

    def real(name):
        if name not in times:
            sys.exit(f"bench_ratios: no benchmark {name} in {args.json}")
        return times[name][0]

    rows = []  # (what, value, target text, met or None)

    def ratio(what, num, den, limit=None, at_least=False):
        value = real(num) / real(den)
        if limit is None:
            rows.append((what, value, "", None))
        elif at_least:
            rows.append((what, value, f">= {limit}", value >= limit))
        else:
            rows.append((what, value, f"<= {limit}", value <= limit))

    shipped = "DrawChart/shipped/"
    literal = "DrawChart/literal/"
    ratio("DrawChart 3840x2160 / floor 3840x2160", shipped + "3840x2160/defaults",
          "Fill/3840x2160", 1.5)
    ratio("DrawChart 1920x1080 / floor 1920x1080", shipped + "1920x1080/defaults",
          "Fill/1920x1080", 2)
    ratio("Choose literal / shipped, every ratio", "Choose/literal/1", "Choose/shipped/1", 5,
          at_least=True)
    ratio("Choose literal / shipped, defaults", "Choose/literal/0", "Choose/shipped/0", 3,
          at_least=True)
    ratio("Choose literal / shipped, wide HTT range", "Choose/literal/2", "Choose/shipped/2")
    ratio("DrawChart 559x424 / floor 559x424", shipped + "559x424/defaults", "Fill/559x424")
    ratio("DrawChart 3840x2160 every ratio / floor", shipped + "3840x2160/every-ratio",
          "Fill/3840x2160")
    one = "DrawChart/one-thread/"
    ratio("DrawChart on one thread 3840x2160 / floor", one + "3840x2160/defaults",
          "Fill/3840x2160")
    ratio("DrawChart on one thread 1920x1080 / floor", one + "1920x1080/defaults",
          "Fill/1920x1080")
    ratio("DrawChart 3840x2160 far rows / defaults (about 1)", shipped + "3840x2160/far-rows",
          shipped + "3840x2160/defaults")
    ratio("Sampling HTT 1-1000 at 10^6 points / its spans, every ratio", "SampleRange/1e6/1",
          "Spans/1", 100, at_least=True)
    ratio("Sampling the defaults' range at 10^6 points / its spans", "SampleRange/1e6/0",
          "Spans/0")
    for case in ["559x424/defaults", "1920x1080/defaults", "3840x2160/defaults",
                 "3840x2160/every-ratio", "3840x2160/far-rows"]:
        ratio(f"DrawChart literal / shipped, {case}", literal + case, shipped + case)

    print("\nRatios (targets from the performance issue)")
    width = max(len(r[0]) for r in rows)
    for what, value, target, met in rows:
        verdict = "" if met is None else ("met" if met else "MISSED")
        print(f"  {what:<{width}}  {value:>8.2f}  {target:<6}  {verdict}")

    summary = {"ratios": {r[0]: r[1] for r in rows},
               "targets": {r[0]: {"value": r[1], "target": r[2], "met": r[3]}
                           for r in rows if r[3] is not None}}
    if args.rss_small_kib is not None and args.rss_big_kib is not None:
        above = args.rss_big_kib - args.rss_small_kib
        raster_kib = RASTER_4K_BYTES / 1024
        met = above <= raster_kib * 1.05
        print("\nPeak memory of ratiowise-cli chart (max RSS, GNU time)")
        print(f"  1 x 1:        {args.rss_small_kib:>8} KiB")
        print(f"  3840 x 2160:  {args.rss_big_kib:>8} KiB")
        print(f"  difference:   {above:>8} KiB = {above * 1024 / 1e6:.1f} MB; one raster is "
              f"{raster_kib:.0f} KiB = {RASTER_4K_BYTES / 1e6:.1f} MB  "
              f"{'met' if met else 'MISSED'} (no more than about one raster)")
        summary["peak_memory_kib"] = {"1x1": args.rss_small_kib, "3840x2160": args.rss_big_kib,
                                      "difference": above, "raster": raster_kib, "met": met}
    if args.summary:
        with open(args.summary, "w", encoding="utf-8") as f:
            json.dump(summary, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
