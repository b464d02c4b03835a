"""The whole-process rows of bench/report.py: every command of tirvol and the window's opening
on the sample made 16 and 256 MiB, each beside the peer a user would run for the same reading
of the same files and beside the floor (the files read once, and a save's two small files
written and flushed), with the peak memory of each process. Figures are medians of runs that
take turns with their peer's."""

import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

MIB = 1024 * 1024


def run_once(argv, out=None, env=None, before=None, allow=(0, 1)):
    """Wall (ms), user+sys (ms) and max RSS (KiB) of one run of argv. before: called first,
    untimed (to make a file fresh)."""
    if before:
        before()
    sink = open(out, "wb") if out else subprocess.DEVNULL
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=sink, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = (time.perf_counter() - start) * 1e3
    if out:
        sink.close()
    code = os.waitstatus_to_exitcode(status)
    if code not in allow:
        sys.exit(f"{' '.join(argv)} exited with {code}")
    return wall, (usage.ru_utime + usage.ru_stime) * 1e3, usage.ru_maxrss


def turns(commands, runs):
    """Each command's median wall, median user+sys and largest RSS, the commands taking turns
    run by run so that whatever else the machine does moves them alike. commands: a list of
    dicts with argv and optional out, env, before."""
    got = [[] for _ in commands]
    for _ in range(runs):
        for i, c in enumerate(commands):
            got[i].append(run_once(c["argv"], c.get("out"), c.get("env"), c.get("before"),
                                   c.get("allow", (0, 1))))
    return [(statistics.median(r[0] for r in g), statistics.median(r[1] for r in g),
             max(r[2] for r in g)) for g in got]


class Display:
    """One virtual X server for every run of the window, so that its start is no part of them."""

    def __init__(self):
        self.proc, self.env = None, None
        if not shutil.which("Xvfb"):
            return
        for number in range(91, 120):
            if os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            proc = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x1024x24",
                                     "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            for _ in range(50):
                if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                    break
                time.sleep(0.1)
            if proc.poll() is None:
                self.proc = proc
                self.env = dict(os.environ, DISPLAY=f":{number}", QT_QPA_PLATFORM="xcb")
                return

    def close(self):
        if self.proc:
            self.proc.send_signal(signal.SIGTERM)
            self.proc.wait()


def fmt_ms(ms):
    return f"{ms * 1e3:.0f} µs" if ms < 1 else f"{ms:.2f} ms" if ms < 100 else f"{ms:.0f} ms"


def verdict(ok):
    return "—" if ok is None else "met" if ok else "**missed**"


def commands_table(build, bench, tirvol, work, runs):
    """Prints the table and returns its lines."""
    print("timing every command at 16 and 256 MiB ...", file=sys.stderr)
    craft = os.path.join(bench, "bench_craft")
    window = next((a for a in (os.path.join(build, "tirvolx100"),
                               os.path.join(build, "src", "gui", "tirvolx100"))
                   if os.access(a, os.X_OK)), None)
    display = Display() if window else None
    edits = os.path.join(work, "edits3.txt")
    with open(edits, "w", encoding="utf-8") as f:
        f.write("rename m231904 Привет\ntitle kc Заметки\ndown m231904\n")
    lines = ["| command | image | ours | peer | ours / peer | floor | ours / floor | goal | "
             "user+sys ours / floor | peak | peak limit | |",
             "|---|---|---|---|---|---|---|---|---|---|---|---|"]
    window_rows = {}
    fresh_notes = []
    try:
        for mib in (16, 256):
            lines += size_rows(mib, tirvol, craft, window, display, work, edits, runs,
                               window_rows, fresh_notes)
    finally:
        if display:
            display.close()
    for line in lines:
        print(line)
    notes = [f"Medians of {runs} runs of each command, taking turns with its peer and its floor; "
             "the floor is `bench_craft floor`: the input files read once through a 256 KiB "
             "buffer (and the files the command writes: for a save its two small patches, for "
             "map-port the new map, each written, flushed, then their folder); user+sys: the "
             "processor time of the same runs (a save and its floor also wait for the disk, "
             "which moves their wall time most on a shared machine); peak: the largest max RSS "
             "of the runs.",
             "The save of an image copied just before is set beside its peer and its floor each "
             "run after the same untimed copy (the copy's pages are held in smaller pieces and "
             "written back while they run, which any program pays); against the floor of the "
             "old image instead: " + "; ".join(fresh_notes) + "."]
    if window_rows:
        fixed = window_rows.get("fixed")
        notes.append(f"The window's fixed start (its opening at 16 MiB less `tirvol tree` at 16 "
                     f"MiB, run on one Xvfb started before): {fmt_ms(fixed)}; the goal at 256 MiB "
                     "is twice `tirvol tree` plus that." if fixed is not None else "")
    print()
    for n in notes:
        if n:
            print(n)
    return lines + [""] + [n for n in notes if n]


def size_rows(mib, tirvol, craft, window, display, work, edits, runs, window_rows, fresh_notes):
    folder = os.path.join(work, f"cmd{mib}")
    os.makedirs(folder, exist_ok=True)
    old, mapfile, nxt = subprocess.run([craft, folder, "versions", str(mib * MIB)], check=True,
                                       capture_output=True, text=True).stdout.split()
    p = lambda name: os.path.join(folder, name)
    save = lambda image, out: [tirvol, "save", image, "--edits", edits, "-o", out, "--force"]
    subprocess.run(save(old, p("a.dif")), check=True, capture_output=True)
    other = p("other.txt")
    with open(other, "w", encoding="utf-8") as f:
        f.write("title kc Другое\nup m231968\n")
    subprocess.run([tirvol, "save", old, "--edits", other, "-o", p("b.dif"), "--force"],
                   check=True, capture_output=True)
    # Made before the timings, as old as a user's image: tirvol trusts the times of a file
    # not written in the 3 s before it was opened.
    newest = max(os.stat(f).st_ctime for f in (old, nxt, mapfile))
    time.sleep(max(0.0, newest + 3.5 - time.time()))
    difs = [p("a.dif"), p("a_cancel.dif")]
    small = [str(os.path.getsize(d)) for d in difs]
    read_old = [craft, "floor", old]
    read_both = [craft, "floor", old, nxt]
    cmp_out = p("cmp.txt")
    fresh = p("fresh.bin")
    rows = []

    def row(name, ours, peer_name, peer, floor, goal_text, goal, limit_mib):
        floor = floor if isinstance(floor, dict) else {"argv": floor}
        commands = [ours] + ([peer] if peer else []) + [floor]
        results = turns(commands, runs)
        o = results[0]
        pr = results[1] if peer else None
        fl = results[-1]
        peak = o[2] / 1024
        ratio_peer = o[0] / pr[0] if pr else None
        ratio_floor = o[0] / fl[0]
        ok = goal(ratio_peer, ratio_floor) if goal else None
        mem_ok = peak <= limit_mib if limit_mib else None
        both = None if ok is None and mem_ok is None else (ok is not False and mem_ok is not False)
        rows.append(f"| {name} | {mib} MiB | {fmt_ms(o[0])} | "
                    f"{peer_name + ' ' + fmt_ms(pr[0]) if pr else '—'} | "
                    f"{f'{ratio_peer:.2f}×' if pr else '—'} | {fmt_ms(fl[0])} | "
                    f"{ratio_floor:.2f}× | {goal_text} | "
                    f"{fmt_ms(o[1])} / {fmt_ms(fl[1])} | {peak:.1f} MiB | "
                    f"{f'{limit_mib:.0f} MiB' if limit_mib else '—'} | {verdict(both)} |")
        return o, fl

    image_limit = mib + 16
    row("`tirvol diff A B`", {"argv": [tirvol, "diff", old, nxt]}, "`cmp -l` into a file",
        {"argv": ["cmp", "-l", old, nxt], "out": cmp_out}, read_both, "≤ 1.5× peer",
        lambda rp, rf: rp <= 1.5, 2 * mib + 16)
    # map-port writes the new map as every file is written, flushed to the disk with its
    # folder: its floor writes a file of the map's size so, as a save's floor writes its two.
    port = [tirvol, "map-port", old, mapfile, nxt, "-o", p("ported.mnu"), "--force"]
    subprocess.run(port, check=True, capture_output=True)
    row("`tirvol map-port`", {"argv": port}, "`cat A B`", {"argv": ["cat", old, nxt]},
        read_both + ["--write", folder, str(os.path.getsize(p("ported.mnu")))], "≤ 3× floor",
        lambda rp, rf: rf <= 3, 2 * mib + 16)
    row("`tirvol apply`", {"argv": [tirvol, "apply", old, p("a.dif"), "-o", p("applied.bin"),
                                    "--force"]},
        "`cp` + `sync` of the image", {"argv": ["sh", "-c", f"cp '{old}' '{p('copy.bin')}' && "
                                                           f"sync '{p('copy.bin')}'"]},
        read_old, "≤ 1.5× peer", lambda rp, rf: rp <= 1.5, image_limit)
    row("`tirvol combine` of two patches", {"argv": [tirvol, "combine", p("a.dif"), p("b.dif"),
                                                     "-o", p("c.dif"), "--force"]},
        "`cat` of both", {"argv": ["cat", p("a.dif"), p("b.dif")]},
        [craft, "floor", p("a.dif"), p("b.dif")], "—", None, None)
    _, old_floor = row("`tirvol save -o x.dif`, an old image", {"argv": save(old, p("x.dif"))},
                       "`cmp -l` into a file",
                       {"argv": ["cmp", "-l", old, p("applied.bin")], "out": cmp_out},
                       read_old + ["--write", folder] + small, "≤ 2× floor",
                       lambda rp, rf: rf <= 2, image_limit)
    # A fresh download: copied just before (untimed), then saved. The peer and the floor read
    # the copy made the same way just before them: the system's cache holds a file copied a
    # moment ago in smaller pieces than one written long ago, and the copy's writing back to
    # the disk delays every program's flush for a while.
    copy = lambda: shutil.copyfile(old, fresh)
    fresh_save, _ = row("`tirvol save -o x.dif`, an image copied just before", {
        "argv": save(fresh, p("y.dif")), "before": copy},
        "`cmp -l` into a file, after the same copy",
        {"argv": ["cmp", "-l", fresh, p("applied.bin")], "out": cmp_out, "before": copy},
        {"argv": [craft, "floor", fresh, "--write", folder] + small, "before": copy},
        "≤ 2× floor", lambda rp, rf: rf <= 2, image_limit)
    fresh_notes.append(f"{mib} MiB: {fmt_ms(fresh_save[0])}, {fresh_save[0] / old_floor[0]:.2f}× "
                       f"the old image's floor ({fmt_ms(old_floor[0])})")
    row("`tirvol analyse`", {"argv": [tirvol, "analyse", old, "-o", p("found.mnu"), "--force"]},
        "streaming memmem", {"argv": [craft, "memmem", old]}, read_old, "≤ 3× peer",
        lambda rp, rf: rp <= 3, image_limit)
    for command in ("info", "tree"):
        row(f"`tirvol {command}`", {"argv": [tirvol, command, old]}, "`cat`",
            {"argv": ["cat", old]}, read_old, "≤ 2× peer", lambda rp, rf: rp <= 2, image_limit)
    row("`tirvol explain`", {"argv": [tirvol, "explain", old, p("a.dif")]}, "`cat`",
        {"argv": ["cat", old]}, read_old, "≤ 2× peer", lambda rp, rf: rp <= 2, image_limit)
    if window and display and display.env:
        tree = [tirvol, "tree", old]
        results = turns([{"argv": [window, "--quit-when-loaded", old], "env": display.env},
                         {"argv": tree}, {"argv": read_old}], runs)
        w, t, fl = results
        if mib == 16:
            window_rows["fixed"] = max(0.0, w[0] - t[0])
        fixed = window_rows.get("fixed", 0.0)
        limit = 2 * t[0] + fixed
        peak = w[2] / 1024
        ok = w[0] <= limit and peak <= mib + 48
        rows.append(f"| the window's opening (`tirvolx100 --quit-when-loaded`) | {mib} MiB | "
                    f"{fmt_ms(w[0])} | `tirvol tree` {fmt_ms(t[0])} | {w[0] / t[0]:.2f}× | "
                    f"{fmt_ms(fl[0])} | {w[0] / fl[0]:.2f}× | ≤ 2× peer + fixed start "
                    f"({fmt_ms(limit)}) | {fmt_ms(w[1])} / {fmt_ms(fl[1])} | {peak:.1f} MiB | "
                    f"{mib + 48} MiB | "
                    f"{verdict(ok) if mib == 256 else '—'} |")
    shutil.rmtree(folder, ignore_errors=True)
    return rows
