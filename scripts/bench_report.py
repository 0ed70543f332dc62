#!/usr/bin/env python3
"""Writes the benchmark report (Markdown, to stdout) from the JSON files of scripts/bench.sh.

    bench_report.py [folder]                    the whole report
    bench_report.py [folder] --octave-into FILE FILE with its Octave section replaced (or added)

The Octave section comes from folder/octave/*.json (bench/octave/bench_modules.m); it compares
medians and minimums of interleaved runs in one Octave process, not Google Benchmark figures.

Every ratio is taken between two figures of the same run of the same program: the fastest of the
repetitions, in CPU time per iteration (wall time for the fresh-block rows, whose cost is mostly
the kernel's). Other work on the machine only ever adds time, so the fastest repetition is the
figure it disturbs least; the median is the fallback for files that hold only aggregates."""
import glob
import json
import os
import platform
import subprocess
import sys

PRESETS = [("bench-o2", "-O2"), ("bench", "-O3")]


def load(folder):
    runs = {}
    context = {}
    for path in glob.glob(os.path.join(folder, "*.json")):
        name = os.path.basename(path)[:-5]
        preset, program = name.split("-bench_")
        with open(path) as f:
            data = json.load(f)
        context = data["context"]
        fastest = {}
        medians = {}
        for b in data["benchmarks"]:
            key = b["run_name"]
            time = b["real_time"] if key.endswith("real_time") else b["cpu_time"]
            if b.get("run_type") == "iteration":
                fastest[key] = min(time, fastest.get(key, time))
            elif b.get("aggregate_name") == "median":
                medians[key] = time
        for key, time in {**medians, **fastest}.items():
            runs[(preset, key)] = time
    return runs, context


def first_line(command):
    try:
        return subprocess.run(command, capture_output=True, text=True, check=True).stdout.splitlines()[0]
    except (OSError, subprocess.CalledProcessError, IndexError):
        return "unknown"


def machine():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    thp = "unknown"
    try:
        with open("/sys/kernel/mm/transparent_hugepage/enabled") as f:
            thp = f.read().strip()
    except OSError:
        pass
    return model, os.cpu_count(), platform.release(), thp


def fmt_time(ns):
    if ns is None:
        return "–"
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.1f} µs"
    return f"{ns:.0f} ns"


def ratio(a, b):
    return None if a is None or b is None or b == 0 else a / b


def fmt_ratio(r):
    return "–" if r is None else f"{r:.2f}"


def verdict(r, goal, at_most):
    if r is None:
        return "–"
    return "yes" if (r <= goal if at_most else r >= goal) else "**no**"


# The Octave rows with a goal: host time / module time, at least (from the medians).
OCTAVE_GOALS = {
    "floor/u8_1024": 1.0,
    "floor/f32_2048": 1.0,
    "floor/u8_256x256x64": 1.0,
    "sub2ind": 1.5,
    "ind2sub": 2.0,
}
OCTAVE_HEADING = "## In GNU Octave"


def load_octave(folder):
    reports = []
    for path in sorted(glob.glob(os.path.join(folder, "octave", "*.json"))):
        with open(path) as f:
            reports.append(json.load(f))
    # One thread first, then the default count.
    reports.sort(key=lambda r: r.get("threads", 0))
    return reports


def as_list(x):
    return x if isinstance(x, list) else [x]


def median(xs):
    xs = sorted(xs)
    n = len(xs)
    return xs[n // 2] if n % 2 else (xs[n // 2 - 1] + xs[n // 2]) / 2


def octave_section(reports):
    out = []
    w = out.append
    w(OCTAVE_HEADING)
    w("")
    w("`bench/octave/bench_modules.m` in one `octave-cli` process (`bash scripts/bench.sh --octave`):")
    w("each module beside the host's own function on the same input, the runs of both interleaved.")
    w("A floor row times a module call whose work is a copy (`nd_imdilate(A, true)`) against the")
    w("host's own copy of the array (`B = A; B(1) = A(1)`): what the host boundary costs on top of the")
    w("work. Ratio = host time / module time (above 1: the module is faster), from the medians and")
    w("from the minimums; the goal is judged on the medians. The figure is one thread; the default")
    w("thread count follows. Other work on the machine makes single runs noisy: compare both columns.")
    w("")
    if not reports:
        w("Not run: Octave or its image package is missing (`bash scripts/bench.sh --octave`).")
        w("")
        return out
    w(f"- Octave {reports[0].get('octave', 'unknown')}; "
      f"{reports[0].get('reps', '?')} runs of each per thread count")
    w("")
    w("| case | threads | host median / min | module median / min | ratio (median) | ratio (min) | goal | met | equal |")
    w("|---|---|---|---|---|---|---|---|---|")
    for report in reports:
        threads = report.get("threads", "?")
        for case in as_list(report.get("cases", [])):
            host, module = as_list(case["host_ms"]), as_list(case["module_ms"])
            hm, mm = median(host), median(module)
            r_med = ratio(hm, mm)
            r_min = ratio(min(host), min(module))
            goal = OCTAVE_GOALS.get(case["key"])
            w(f"| {case['name']} | {threads} | {fmt_time(hm * 1e6)} / {fmt_time(min(host) * 1e6)} | "
              f"{fmt_time(mm * 1e6)} / {fmt_time(min(module) * 1e6)} | {fmt_ratio(r_med)} | "
              f"{fmt_ratio(r_min)} | {'≥ ' + format(goal, 'g') if goal else '–'} | "
              f"{verdict(r_med, goal, False) if goal else '–'} | {'yes' if case['equal'] else '**NO**'} |")
    w("")
    return out


def splice_octave(path, section):
    """The report at `path` with its Octave section (up to the next heading of its level, or the
    end) replaced by `section`, or `section` appended."""
    with open(path) as f:
        lines = f.read().rstrip("\n").split("\n")
    try:
        start = lines.index(OCTAVE_HEADING)
    except ValueError:
        return "\n".join(lines + [""] + section).rstrip("\n")
    end = start + 1
    while end < len(lines) and not lines[end].startswith("## "):
        end += 1
    return "\n".join(lines[:start] + section + lines[end:]).rstrip("\n")


def main():
    args = sys.argv[1:]
    if "--octave-into" in args:
        at = args.index("--octave-into")
        target = args[at + 1]
        folder = args[0] if at > 0 else "build/bench-results"
        print(splice_octave(target, octave_section(load_octave(folder))))
        return
    folder = args[0] if args else "build/bench-results"
    runs, context = load(folder)
    get = lambda preset, key: runs.get((preset, key))
    model, cpus, kernel, thp = machine()
    out = []
    w = out.append
    w("# Benchmark results")
    w("")
    w("Written by `bash scripts/bench.sh` (do not edit by hand). Each ratio compares two figures of")
    w("the same run of one program: the fastest of the repetitions, in CPU time per iteration (wall")
    w("time for the fresh blocks); other work on the machine only ever adds time. The repetitions of")
    w("all the benchmarks of a program run interleaved in random order, so that a figure and its")
    w("reference meet the same machine conditions.")
    w("")
    w(f"- Machine: {model}, {cpus} logical CPUs, Linux {kernel}, transparent huge pages `{thp}`")
    w(f"- Compiler: {first_line(['c++', '--version'])}")
    w("- Flags: preset `bench-o2`: `-O2 -DNDEBUG`, preset `bench`: `-O3 -DNDEBUG`; both")
    w("  `-Wall -Wextra -Werror`, baseline x86-64 (no `-march`); libraries and benchmarks alike")
    w(f"- Run {context.get('date', '')}; load average "
      f"{', '.join(format(x, '.2f') for x in context.get('load_avg', [])) or 'unknown'} "
      "(figures taken while other work shares the CPUs are noisy: re-run on a quiet machine)")
    w("")

    # Walks.
    w("## Walking a ROI")
    w("")
    w("Sum of a 256 x 256 x 32 ROI from (128, 128, 16) in a 512 x 512 x 64 array (`roi:0`), and of")
    w("the same ROI only 3 elements wide (`roi:1`, a carry every third element). *scalar* is the")
    w("hand-written row loop compiled without vectorisation, *hand* the same loop as the compiler")
    w("builds it (vectorised at -O3). Ratio = our time / reference time (lower is better).")
    w("")
    w("| row | build | ours | reference | ratio | goal | met |")
    w("|---|---|---|---|---|---|---|")
    rows = []
    for t, tname in (("u8", "uint8"), ("f32", "float")):
        rows.append((f"{tname} element walk vs scalar hand loop", f"walk/{t}/roi:0", f"scalar/{t}/roi:0",
                     {"-O2": 1.25, "-O3": 1.25}))
    for t, tname in (("u8", "uint8"), ("f32", "float")):
        rows.append((f"{tname} run walk vs hand loop", f"runs/{t}/roi:0", f"hand/{t}/roi:0",
                     {"-O2": 1.0, "-O3": 1.1}))
    for t, tname in (("u8", "uint8"), ("f32", "float")):
        rows.append((f"{tname} element walk vs scalar hand loop, narrow ROI", f"walk/{t}/roi:1",
                     f"scalar/{t}/roi:1", None))
        rows.append((f"{tname} run walk vs hand loop, narrow ROI", f"runs/{t}/roi:1", f"hand/{t}/roi:1", None))
    for label, ours, ref, goals in rows:
        for preset, flag in PRESETS:
            a, b = get(preset, ours), get(preset, ref)
            r = ratio(a, b)
            goal = goals[flag] if goals else None
            w(f"| {label} | {flag} | {fmt_time(a)} | {fmt_time(b)} | {fmt_ratio(r)} | "
              f"{'≤ ' + format(goal, 'g') if goal else '–'} | {verdict(r, goal, True) if goal else '–'} |")
    w("")

    # Peers.
    w("## The ROI walk beside VIGRA and ITK")
    w("")
    w("The same ROI sum (`roi:0`) in one program: our element and run walks, VIGRA's")
    w("`MultiArrayView::subarray` scanned with its `StridedScanOrderIterator`, and ITK's")
    w("`ImageRegionConstIteratorWithIndex` over the region. Ratio = peer time / our element walk's")
    w("time (above 1: the peer is slower).")
    w("")
    w("| type | build | our element walk | our run walk | VIGRA | ratio | ITK | ratio |")
    w("|---|---|---|---|---|---|---|---|")
    any_peer = False
    for t in ("u8", "f32"):
        for preset, flag in PRESETS:
            walk = get(preset, f"ours/walk/{t}")
            if walk is None:
                continue
            any_peer = True
            vigra, itk = get(preset, f"vigra/scan/{t}"), get(preset, f"itk/withindex/{t}")
            w(f"| {t} | {flag} | {fmt_time(walk)} | {fmt_time(get(preset, f'ours/runs/{t}'))} | "
              f"{fmt_time(vigra)} | {fmt_ratio(ratio(vigra, walk))} | {fmt_time(itk)} | "
              f"{fmt_ratio(ratio(itk, walk))} |")
    if not any_peer:
        w("| – | – | not built: neither VIGRA nor ITK is installed (`--with-peers`) | | | | | |")
    w("")

    # Morphology beside OpenCV, and the 3-D passes beside memcpy.
    w("## Morphology beside OpenCV")
    w("")
    w("`imageops::Dilate`/`Erode` and OpenCV's `cv::dilate`/`cv::erode` (`cv::setNumThreads(1)`) on")
    w("the same random image, one thread each; the benchmark fails where the outputs differ. Ratio =")
    w("our time / OpenCV's (below 1: ours is faster). The volume rows compare with a `memcpy` of the")
    w("256 x 256 x 64 volume of the same class.")
    w("")
    w("| case | build | ours | reference | ratio | goal | met |")
    w("|---|---|---|---|---|---|---|")
    cases = ["u8_1024_box3_dilate", "u8_1024_box3_erode", "u8_1024_cross3_dilate",
             "u8_1024_disk15_dilate", "u8_1024_disk15_erode", "u8_1024_line31_erode",
             "u8_1024_line31_dilate", "f32_1024_box3_dilate", "f32_1024_box3_erode",
             "f32_1024_disk15_dilate", "u8_4096_box3_dilate", "u8_4096_disk15_dilate",
             "f32_4096_box3_dilate", "u8_1024_cross3_erode", "f32_1024_cross3_dilate",
             "u8_4096_cross3_dilate", "f32_4096_cross3_dilate"]
    def morph_goal(case):
        if "disk" in case:
            return 0.4
        if "line" in case:
            return 0.6
        return 0.9
    any_morph = False
    for case in cases:
        for preset, flag in PRESETS:
            a, b = get(preset, f"morph/{case}/ours"), get(preset, f"morph/{case}/opencv")
            if a is None:
                continue
            any_morph = True
            r, goal = ratio(a, b), morph_goal(case)
            w(f"| {case} | {flag} | {fmt_time(a)} | {fmt_time(b)} | {fmt_ratio(r)} | ≤ {goal:g} | "
              f"{verdict(r, goal, True)} |")
    volumes = (("u8_256x256x64_box3_dilate", 1.5), ("u8_256x256x64_ball18_dilate", 3),
               ("u8_256x256x64_ball6_dilate", None), ("u8_256x256x64_box3_erode", None),
               ("f32_256x256x64_box3_dilate", None), ("f32_256x256x64_ball18_dilate", None))
    for case, goal in volumes:
        copy = case.split("_")[0] + "_256x256x64"
        for preset, flag in PRESETS:
            a, b = get(preset, f"volume/{case}/ours"), get(preset, f"volume/{copy}/memcpy")
            if a is None:
                continue
            any_morph = True
            r = ratio(a, b)
            target = "–" if goal is None else f"≤ {goal:g}"
            met = "–" if goal is None else verdict(r, goal, True)
            w(f"| {case} vs `memcpy` | {flag} | {fmt_time(a)} | {fmt_time(b)} | {fmt_ratio(r)} | "
              f"{target} | {met} |")
    if not any_morph:
        w("| – | – | not run | | | | |")
    w("")

    # Fills.
    sizes = [(4096, "4 KiB"), (65536, "64 KiB"), (1048576, "1 MiB"), (67108864, "64 MiB")]
    w("## Fills")
    w("")
    w("`ippsSet` of values 1 to 16 bytes wide whose bytes differ, beside `memset` of the same bytes")
    w("at the same destination (64-byte aligned, or 16 bytes past such a boundary). Ratio = `memset`")
    w("time / our time: our speed as a fraction of `memset`'s (goal ≥ 0.9).")
    w("")
    w("| value | bytes | align | -O2 ours | -O2 memset | -O2 ratio | -O3 ours | -O3 memset | -O3 ratio | met |")
    w("|---|---|---|---|---|---|---|---|---|---|")
    for width in (1, 2, 4, 8, 16):
        for size, sname in sizes:
            for align in (64, 16):
                cells, met = [], True
                for preset, _ in PRESETS:
                    a = get(preset, f"set/{width}B/bytes:{size}/align:{align}")
                    m = get(preset, f"memset/bytes:{size}/align:{align}")
                    r = ratio(m, a)
                    met = met and r is not None and r >= 0.9
                    cells += [fmt_time(a), fmt_time(m), fmt_ratio(r)]
                w(f"| {width} B | {sname} | {align} | " + " | ".join(cells) + f" | {'yes' if met else '**no**'} |")
    w("")
    w("The facade's `ippsSet` (element types of each width, 64-byte aligned):")
    w("")
    w("| value | bytes | -O2 ratio | -O3 ratio | met |")
    w("|---|---|---|---|---|")
    for width in (1, 2, 4, 8, 16):
        for size, sname in sizes:
            rs = [ratio(get(p, f"memset/bytes:{size}/align:64"), get(p, f"facade/{width}B/bytes:{size}/align:64"))
                  for p, _ in PRESETS]
            met = all(r is not None and r >= 0.9 for r in rs)
            w(f"| {width} B | {sname} | {fmt_ratio(rs[0])} | {fmt_ratio(rs[1])} | {'yes' if met else '**no**'} |")
    w("")

    # Copies and fresh blocks.
    w("## Copies and fresh blocks")
    w("")
    w("`ippsCopy_8u` beside `memcpy` (ratio = `memcpy` time / ours), and a fresh 64 MiB block from")
    w("the facade's `ippsMalloc`, written once with `memset` and freed, beside `malloc` + the same")
    w("write + `free` (ratio = `malloc` time / ours; goal ≥ 3).")
    w("")
    w("| row | build | ours | reference | ratio | goal | met |")
    w("|---|---|---|---|---|---|---|")
    for size, sname in sizes:
        for preset, flag in PRESETS:
            a = get(preset, f"copy/bytes:{size}/align:64")
            m = get(preset, f"memcpy/bytes:{size}/align:64")
            w(f"| `ippsCopy` {sname} vs `memcpy` | {flag} | {fmt_time(a)} | {fmt_time(m)} | {fmt_ratio(ratio(m, a))} | – | – |")
    for preset, flag in PRESETS:
        a = get(preset, "fresh/ipps/67108864/real_time")
        m = get(preset, "fresh/malloc/67108864/real_time")
        r = ratio(m, a)
        w(f"| fresh 64 MiB block written once vs `malloc` | {flag} | {fmt_time(a)} | {fmt_time(m)} | "
          f"{fmt_ratio(r)} | ≥ 3 | {verdict(r, 3, False)} |")
    w("")

    out += octave_section(load_octave(folder))
    print("\n".join(out).rstrip("\n"))


if __name__ == "__main__":
    main()
