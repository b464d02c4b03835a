#!/usr/bin/env python3
"""Runs the benchmarks of a Release build and prints the report: every figure next to an
anchor measured in the same run, the scaling of the analysis and of saving with the image
size, every command at 16 and 256 MiB beside its peer and its floor, peak memory and the
crafted inputs. Called by bench/run, which builds first. With --update the report's tables
replace those of the last run in bench/README.md and README.md: both come from this one run.

    bench/report.py BUILD_DIR [--quick] [--update]
"""

import contextlib
import io
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from commands import commands_table, turns

MIB = 1024 * 1024


def run_gbench(exe, min_time, repetitions, bench_filter=None, each_run=False):
    """Median real time (ms) and counters of every benchmark of one executable. each_run: the
    benchmarks run once per repetition (the median of those runs), and "fastest" (ms) is the
    quickest of them."""
    args = [exe, "--benchmark_format=json", f"--benchmark_min_time={min_time}",
            f"--benchmark_repetitions={repetitions}"]
    if not each_run:
        args.append("--benchmark_report_aggregates_only=true")
    if bench_filter:
        args.append(f"--benchmark_filter={bench_filter}")
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    results, runs = {}, {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit(f"{exe}: {b['name']}: {b.get('error_message')}")
        name = b.get("run_name", b["name"])
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        if b.get("run_type") == "iteration":
            runs.setdefault(name, []).append(b["real_time"] * scale)
            continue
        if b.get("aggregate_name", "median") != "median":
            continue
        results[name] = dict(b, ms=b["real_time"] * scale)
    for name, times in runs.items():
        if name in results:
            results[name]["fastest"] = min(times)
    return results


def timed(argv, runs, cwd=None, out=None, allow=(0, 1), fastest=False):
    """Median wall time (ms), median user+sys (ms) and the largest max RSS (KiB) of argv.
    out: a file that receives the standard output (truncated before every run). fastest: the
    quickest run's wall time instead of the median."""
    walls, cpus, rss = [], [], 0
    for _ in range(runs):
        sink = open(out, "wb") if out else subprocess.DEVNULL
        start = time.perf_counter()
        proc = subprocess.Popen(argv, cwd=cwd, stdout=sink, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        walls.append((time.perf_counter() - start) * 1e3)
        if out:
            sink.close()
        code = os.waitstatus_to_exitcode(status)
        if code not in allow:  # cmp and grep say 1 for "differ" / "no match"
            sys.exit(f"{argv[0]} exited with {code}")
        cpus.append((usage.ru_utime + usage.ru_stime) * 1e3)
        rss = max(rss, usage.ru_maxrss)
    return (min(walls) if fastest else statistics.median(walls)), statistics.median(cpus), rss


def settle(paths, seconds=3.5):
    """Waits until the files were last changed `seconds` ago: tirvol trusts an image's file
    times (and reads it no second time before a save) only for a file not written just
    before it was opened, which is what a user's image is."""
    newest = max(os.stat(p).st_ctime for p in paths)
    time.sleep(max(0.0, newest + seconds - time.time()))


def fmt_ms(ms):
    return f"{ms * 1e3:.0f} µs" if ms < 1 else f"{ms:.2f} ms" if ms < 100 else f"{ms:.0f} ms"


def fmt_rate(bytes_per_s):
    return f"{bytes_per_s / 1e9:.1f} GB/s"


def verdict(ok):
    return "met" if ok else "**missed**"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    quick = "--quick" in sys.argv
    # Short minimum times: every figure is a median of several repetitions instead.
    min_time, reps, runs = (0.05, 3, 5) if quick else (0.1, 5, 15)
    bench = os.path.join(build, "bench")
    tirvol = os.path.join(build, "tirvol")
    work = tempfile.mkdtemp(prefix="tirvol-bench-")
    out = Tee(sys.stdout)
    started = time.time()
    load = os.getloadavg()
    try:
        with contextlib.redirect_stdout(out):
            print(f"Machine load at the start (1, 5, 15 minutes): {load[0]:.1f}, {load[1]:.1f}, "
                  f"{load[2]:.1f} on {os.cpu_count()} processors.")
            print()
            report(build, bench, tirvol, work, min_time, reps, runs)
            end = os.getloadavg()
            print()
            print(f"Machine load at the end: {end[0]:.1f}, {end[1]:.1f}, {end[2]:.1f}; the run "
                  f"took {time.time() - started:.0f} s.")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if "--update" in sys.argv:
        update_readmes(out.text())


class Tee(io.TextIOBase):
    """Standard output that also keeps what was written."""

    def __init__(self, to):
        self.to, self.kept = to, io.StringIO()

    def write(self, text):
        self.kept.write(text)
        return self.to.write(text)

    def flush(self):
        self.to.flush()

    def text(self):
        return self.kept.getvalue()


BEGIN, END = "<!-- bench/report.py: begin -->", "<!-- bench/report.py: end -->"


def update_readmes(text):
    """Puts the report between the markers of bench/README.md and README.md."""
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    commit = subprocess.run(["git", "-C", root, "rev-parse", "--short", "HEAD"],
                            capture_output=True, text=True).stdout.strip()
    block = (f"{BEGIN}\n`bench/run --update` on {commit or 'this tree'}.\n\n{text.strip()}\n{END}")
    for name in ("README.md", os.path.join("bench", "README.md")):
        path = os.path.join(root, name)
        with open(path, encoding="utf-8") as f:
            content = f.read()
        start, stop = content.find(BEGIN), content.find(END)
        if start < 0 or stop < start:
            sys.exit(f"{path}: no {BEGIN} … {END} block to replace")
        with open(path, "w", encoding="utf-8") as f:
            f.write(content[:start] + block + content[stop + len(END):])
        print(f"updated {path}", file=sys.stderr)


def report(build, bench, tirvol, work, min_time, reps, runs):
    # The samples of the whole-process timings are made first: they have aged while the
    # benchmarks run, as a user's image has.
    sample8 = os.path.join(work, "x100.bin")
    sample16 = os.path.join(work, "x100-16.bin")
    subprocess.run([tirvol, "sample", sample8, "--force"], check=True, capture_output=True)
    subprocess.run([tirvol, "sample", sample16, "--size", str(16 * MIB), "--force"], check=True,
                   capture_output=True)
    gb = {}
    for name in ("find_bytes", "output", "map", "editor", "crafted", "window_model",
                 "texts_filter", "window_move"):
        if not os.access(os.path.join(bench, f"bench_{name}"), os.X_OK):
            continue
        print(f"running bench_{name} ...", file=sys.stderr)
        # The crafted cases run once per repetition, and more often: their fastest run counts.
        crafted_cases = name in ("crafted", "window_model")
        gb.update(run_gbench(os.path.join(bench, f"bench_{name}"), min_time,
                             2 * reps + 1 if crafted_cases else reps, each_run=crafted_cases))

    rows = []

    # findBytes: throughput, ours over the anchor's (higher is better).
    ours, anchor = gb["BM_findBytes_absent"], gb["BM_memmem_absent"]
    ratio = ours["bytes_per_second"] / anchor["bytes_per_second"]
    rows.append(("findBytes, 16 MiB, pattern absent", fmt_rate(ours["bytes_per_second"]),
                 f"glibc memmem {fmt_rate(anchor['bytes_per_second'])}", f"{ratio:.2f}×",
                 "≥ 0.8×", ratio >= 0.8))

    def time_row(work_name, ours_name, anchor_name, anchor_text, goal):
        o, a = gb[ours_name]["ms"], gb[anchor_name]["ms"]
        r = o / a
        rows.append((work_name, fmt_ms(o), f"{anchor_text} {fmt_ms(a)}", f"{r:.2f}×",
                     f"≤ {goal}×", r <= goal))

    time_row("analysis (first press of «Анализ»), sample image 16 MiB", "BM_Analysis/16",
             "BM_MemmemPass/16", "one memmem pass", 4)
    time_row("findFreeSpace (markers as found at the opening), 16 MiB, top 8 MiB 0xFF",
             "BM_FindFreeSpace", "BM_BackwardsScan4K", "memcmp of 4 KiB blocks down from the top",
             1.5)
    time_row("diffImages, 16 MiB, 100 scattered changes", "BM_DiffImages", "BM_ChunkedMemcmp",
             "memcmp of both, 64 KiB chunks, whole length", 2)

    # Whole processes on files made by tirvol itself.
    print("timing whole processes ...", file=sys.stderr)
    settle([sample8, sample16])
    edits = os.path.join(work, "edits.txt")
    with open(edits, "w", encoding="utf-8") as f:
        f.write("rename m262368 Контакты\ntitle kc Заметки\ndown m262640\n")
    whole = os.path.join(work, "whole.bin")

    def save_argv(image, out):
        return [tirvol, "save", image, "--edits", edits, "-o", out, "--force", "--map-dir", work]

    # The save's peer lists every differing byte into a file, as the patch save writes its
    # blocks into one: with its output thrown away GNU cmp stops at the first difference.
    # cmp flushes nothing, while the save must put its patch and undo patch on the disk and
    # then their folder: the wall time is held against the floor of that work (the image
    # read once, two files of the patches' sizes written, each flushed, then the folder), as
    # in the commands table, and the processor time against cmp's.
    subprocess.run(save_argv(sample16, whole), check=True, capture_output=True)
    dif = os.path.join(work, "x.dif")
    subprocess.run(save_argv(sample16, dif), check=True, capture_output=True)
    sizes = [str(os.path.getsize(f)) for f in (dif, os.path.join(work, "x_cancel.dif"))]
    cmp_out = os.path.join(work, "cmp.txt")
    floor_dir = os.path.join(work, "floor")
    os.makedirs(floor_dir, exist_ok=True)
    (save_wall, save_cpu, _), (cmp_wall, cmp_cpu, _), (floor_wall, _, _) = turns(
        [{"argv": save_argv(sample16, dif)},
         {"argv": ["cmp", "-l", sample16, whole], "out": cmp_out},
         {"argv": [os.path.join(bench, "bench_craft"), "floor", sample16, "--write", floor_dir]
                  + sizes}], runs)
    r = save_wall / floor_wall
    rows.append(("`tirvol save -o x.dif` of a 3-line edit, sample 16 MiB, whole process",
                 fmt_ms(save_wall),
                 f"the floor: the image read, the two patches written and flushed, then their "
                 f"folder {fmt_ms(floor_wall)}", f"{r:.2f}×", "≤ 2×", r <= 2))
    r = save_cpu / cmp_cpu
    rows.append(("the same save, user+sys", fmt_ms(save_cpu),
                 f"`cmp -l` of original and saved image into a file, user+sys {fmt_ms(cmp_cpu)}",
                 f"{r:.2f}×", "≤ 1×", r <= 1))
    os.remove(whole)

    mnu = os.path.join(work, "found.mnu")
    analyse_argv = [tirvol, "analyse", sample16, "-o", mnu, "--force", "--map-dir", work]
    an_wall, an_cpu, _ = timed(analyse_argv, runs)
    # 16 printable bytes that the image does not hold.
    grep_wall, grep_cpu, _ = timed(["grep", "-c", "-a", "-F", "Q7#kZ!p@w%Lx^v&J", sample16],
                                   runs)
    r = an_wall / grep_wall
    rows.append(("`tirvol analyse`, sample 16 MiB, whole process", fmt_ms(an_wall),
                 f"`grep -c -a -F` of a 16-byte string {fmt_ms(grep_wall)}", f"{r:.2f}×", "≤ 3×",
                 r <= 3))

    per10 = gb["BM_FullLoad/10000"]["ms"] / 10_000
    per100 = gb["BM_FullLoad/100000"]["ms"] / 100_000
    r = per100 / per10
    rows.append(("full load of a map, per line at 100 000 lines", f"{per100 * 1e6:.0f} ns",
                 f"per line at 10 000 lines {per10 * 1e6:.0f} ns", f"{r:.2f}", "≤ 1.3", r <= 1.3))

    window = window_startup(build)
    if window is None:
        rows.append(("window start-up to trees shown (xvfb), user+sys", "—", "—", "—",
                     "≤ 300 ms", None))
    else:
        rows.append(("window start-up to trees shown (xvfb), user+sys", fmt_ms(window),
                     "limit 300 ms", f"{window / 300:.2f}×", "≤ 300 ms", window <= 300))

    keystroke = gb.get("BM_TextsFilterKeystroke")
    name = "«Тексты» filter, one keystroke, 60 000 texts (model and table view, offscreen)"
    if keystroke is None:
        rows.append((name, "—", "—", "—", "≤ 16 ms", None))
    else:
        k = keystroke["ms"]
        rows.append((name, fmt_ms(k), "limit 16 ms (a frame)", f"{k / 16:.2f}×", "≤ 16 ms",
                     k <= 16))

    big, small = gb.get("BM_WindowMoveItem/100000"), gb.get("BM_WindowMoveItem/0")
    name = "moving an item in the key tree, sample + 100 000 keys (window offscreen, drawn)"
    if big is None or small is None:
        rows.append((name, "—", "—", "—", "≤ 2× the sample's", None))
    else:
        b, a = big["ms"], small["ms"]
        rows.append((name, fmt_ms(b), f"the same on the sample {fmt_ms(a)}", f"{b / a:.2f}×",
                     "≤ 2× the sample's", b <= 2 * a))

    print("| work | ours | anchor measured in the same run | ratio | goal | |")
    print("|---|---|---|---|---|---|")
    for name, o, a, r, goal, ok in rows:
        print(f"| {name} | {o} | {a} | {r} | {goal} | {'—' if ok is None else verdict(ok)} |")
    print()
    per300 = gb["BM_FullLoad/300000"]["ms"] / 300_000
    ffs = gb["BM_FindFreeSpace"]
    print(f"Map load per line at 300 000 lines: {per300 * 1e6:.0f} ns, {per300 / per100:.2f}× the "
          f"figure at 100 000 (against {per100 / per10:.2f}× from 10 000 to 100 000).")
    print(f"findFreeSpace reads all 16 MiB (the marker search below and above the filler, the "
          f"filler scan) in {fmt_ms(ffs['ms'])} = {fmt_rate(16 * MIB / ffs['ms'] * 1e3)}; the "
          f"anchor reads the top 8 MiB only.")
    print("Whole processes: median wall time of", runs, "runs; user+sys of the same runs: "
          f"save {fmt_ms(save_cpu)}, cmp {fmt_ms(cmp_cpu)}, analyse {fmt_ms(an_cpu)}, "
          f"grep {fmt_ms(grep_cpu)}; the save's wall time against `cmp -l`'s "
          f"{fmt_ms(cmp_wall)}: {save_wall / cmp_wall:.2f}×.")
    print()

    print("| image | analysis | per MiB | save to a patch | per MiB | one memmem pass | per MiB |")
    print("|---|---|---|---|---|---|---|")
    for mib in (1, 4, 16, 64):
        a, s, m = (gb[f"{n}/{mib}"] for n in ("BM_Analysis", "BM_Save", "BM_MemmemPass"))
        size = a["MiB"]
        print(f"| {mib} MiB | {fmt_ms(a['ms'])} | {fmt_ms(a['ms'] / size)} | {fmt_ms(s['ms'])} | "
              f"{fmt_ms(s['ms'] / size)} | {fmt_ms(m['ms'])} | {fmt_ms(m['ms'] / size)} |")
    print()
    print("Core calls through the editor (bench_editor), median of", reps, "repetitions.")
    print()
    peak_memory(tirvol, work, edits, save_argv)
    print()
    commands_table(build, bench, tirvol, work, max(5, runs * 3 // 4))
    print()
    crafted(build, bench, tirvol, work, gb, max(5, runs // 2), 2 * reps + 1)


def peak_memory(tirvol, work, edits, save_argv):
    """Max RSS of the commands that hold an image, at 16 and 256 MiB."""
    print("timing peak memory ...", file=sys.stderr)
    print("| command | 16 MiB | 256 MiB | limit: image + 16 MiB | |")
    print("|---|---|---|---|---|")
    results = {}
    for mib in (16, 256):
        folder = os.path.join(work, f"mem{mib}")
        os.makedirs(folder, exist_ok=True)
        image = os.path.join(folder, "x100.bin")
        subprocess.run([tirvol, "sample", image, "--size", str(mib * MIB), "--force"], check=True,
                       capture_output=True)
        dif = os.path.join(folder, "x.dif")
        subprocess.run(save_argv(image, dif), check=True, capture_output=True)
        commands = {
            "save": save_argv(image, os.path.join(folder, "y.dif")),
            "explain": [tirvol, "explain", image, dif, "--map-dir", folder],
            "apply": [tirvol, "apply", image, dif, "-o", os.path.join(folder, "applied.bin"),
                      "--force"],
            "analyse": [tirvol, "analyse", image, "-o", os.path.join(folder, "found.mnu"),
                        "--force", "--map-dir", folder],
            "tree": [tirvol, "tree", image, "--map-dir", folder],
        }
        for name, argv in commands.items():
            proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            _, status, usage = os.wait4(proc.pid, 0)
            err = proc.stderr.read().decode(errors="replace").strip().splitlines()
            code = os.waitstatus_to_exitcode(status)
            results[(name, mib)] = (usage.ru_maxrss, code, err[-1] if err else "")
        shutil.rmtree(folder, ignore_errors=True)
    for name in ("save", "explain", "apply", "analyse", "tree"):
        cells, ok = [], True
        for mib in (16, 256):
            rss, code, err = results[(name, mib)]
            limit = mib * 1024 + 16 * 1024
            if code != 0:
                cells.append(f"refused (status {code}: {err})")
                ok = False
            else:
                cells.append(f"{rss / 1024:.1f} MiB")
                ok = ok and rss <= limit
        print(f"| `tirvol {name}` | {cells[0]} | {cells[1]} | 32 MiB / 272 MiB | {verdict(ok)} |")


CRAFTED = [
    # case, what it is, the command line's command
    ("adds", "an edit script of N adds to one key's menu", "tree --edits"),
    ("port", "a map of N entries carried to the next image (N/2 menus, N/2 commands)",
     "map-port"),
    ("chain", "a chain of menus, each also leading back to the first", "analyse"),
    ("listed", "N menus walked before the one menu that lists them", "analyse"),
    ("found", "N found menus, each named", "analyse"),
    ("keys", "a map of N keys, each refilled with an item", "tree"),
    ("longmap", "a map of N lines ([menu] four deep, [add], [keys])", "map-check"),
    ("deepmap", "a map of N [menu] lines, each deeper than the last", "map-check"),
]


def crafted(build, bench, tirvol, work, gb, runs, reps):
    """The crafted cases at 1k, 10k and 100k: whole tirvol processes, the editor's call, and
    the same through the window's models; the growth from 10k to 100k (10 is linear). Each
    figure is the fastest of several runs: a run of a few milliseconds on a shared machine is
    moved most by what else runs, and its fastest run the least."""
    print("timing the crafted cases ...", file=sys.stderr)
    craft = os.path.join(bench, "bench_craft")
    sizes = (1_000, 10_000, 100_000)
    print("| case | where | 1k | 10k | 100k | 100k / 10k | goal | |")
    print("|---|---|---|---|---|---|---|---|")
    chain100 = adds100 = None
    for name, what, command in CRAFTED:
        cli = {}
        for n in sizes:
            folder = os.path.join(work, f"{name}-{n}")
            image, mapfile, *third = subprocess.run([craft, folder, name, str(n)], check=True,
                                                    capture_output=True, text=True).stdout.split()
            if command == "map-port":
                argv = [tirvol, "map-port", image, mapfile, third[0], "-o",
                        os.path.join(folder, "ported.mnu"), "--force"]
            elif third:
                argv = [tirvol, "tree", image, "--map-dir", folder, "--edits", third[0]]
            elif command == "analyse":
                argv = [tirvol, "analyse", image, "-o", os.path.join(folder, "out.mnu"),
                        "--force", "--map-dir", folder]
            elif command == "tree":
                argv = [tirvol, "tree", image, "--map-dir", folder]
            else:
                argv = [tirvol, "map-check", mapfile]
            cli[n] = timed(argv, runs)[0]
            shutil.rmtree(folder, ignore_errors=True)
        places = [(f"`tirvol {command}`", cli)]
        for prefix, where in (("BM_Crafted", "editor"), ("BM_WindowModel", "window's models")):
            found = {n: gb.get(f"{prefix}/{name}/{n}/iterations:1") for n in sizes}
            if all(found.values()):
                places.append((where, {n: found[n]["ms"] for n in sizes}))
        for where, t in places:
            g = t[100_000] / t[10_000]
            print(f"| {what} | {where} | {fmt_ms(t[1_000])} | {fmt_ms(t[10_000])} | "
                  f"{fmt_ms(t[100_000])} | {g:.1f} | ≤ 12 | {verdict(g <= 12)} |")
        if name == "chain":
            chain100 = places[-1][1][100_000] if len(places) > 1 else cli[100_000]
        if name == "adds":
            adds100 = cli[100_000]
    print()
    print(f"Each figure is the median of {runs} whole processes, or of {reps} runs of the editor's "
          "call (with the models attached for the window's).")
    if chain100 is not None:
        print(f"The chain's analysis of 100 000 menus: {fmt_ms(chain100)} (goal < 1 s: "
              f"{verdict(chain100 < 1000)}).")
    if adds100 is not None:
        print(f"The edit script of 100 000 adds, the whole `tirvol tree` run: {fmt_ms(adds100)} "
              f"(goal < 1 s: {verdict(adds100 < 1000)}).")


def window_startup(build):
    """Median user+sys (ms) of the window's start-up, or None when it cannot run here."""
    apps = [os.path.join(build, "tirvolx100"), os.path.join(build, "src", "gui", "tirvolx100")]
    if not (shutil.which("xvfb-run") and any(os.access(a, os.X_OK) for a in apps)):
        return None
    print("timing the window under xvfb ...", file=sys.stderr)
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "window_startup.sh")
    out = subprocess.run(["bash", script, build, "5"], capture_output=True, text=True)
    if out.returncode != 0:
        print(out.stderr, file=sys.stderr)
        return None
    totals = [float(m.group(1)) for m in re.finditer(r"^\s*\d+\s+\S+\s+\S+\s+(\S+)$",
                                                      out.stdout, re.M)]
    return statistics.median(totals) * 1e3 if totals else None


if __name__ == "__main__":
    main()
