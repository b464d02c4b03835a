#!/usr/bin/env python3
"""The opening of an image by the Windows programs, under wine: `tirvol.exe tree` and the
window's `tirvolx100.exe --quit-when-loaded` (on a virtual X server of its own) on the
demonstration image made 16 and 256 MiB, each program's runs taking turns with the same
program of a second folder when one is given (an older build, to compare with). Prints the
median wall time of each and the peaks of its memory, sampled from /proc every 2 ms: all of
it (VmRSS), the process's own (RssAnon) and the pages of files it maps (RssFile, the image
among them). These are wine's figures on Linux, not Windows': wine's start alone takes about
0.1 s for tirvol.exe and over 2 s for the window.

    bench/wine_opening.py BENCH_CRAFT STAGE [OTHER_STAGE] [--runs N]

STAGE holds tirvol.exe, tirvolx100.exe and the DLLs the window loads (make windows, or
build/windows-tests/stage/*); BENCH_CRAFT is bench_craft of a Linux bench build (bench/run).
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

MIB = 1024 * 1024


def peaks_of(pid, peak):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                key, _, value = line.partition(":")
                if key in peak:
                    peak[key] = max(peak[key], int(value.split()[0]))
    except OSError:
        pass


def run_once(argv, env):
    """Wall (ms) and the memory peaks (KiB) of one run."""
    peak = {"VmRSS": 0, "RssAnon": 0, "RssFile": 0}
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    while proc.poll() is None:
        peaks_of(proc.pid, peak)
        time.sleep(0.002)
    wall = (time.perf_counter() - start) * 1e3
    if proc.returncode != 0:
        sys.exit(f"{' '.join(argv)} exited with {proc.returncode}")
    return wall, peak


def virtual_display():
    for number in range(140, 200):
        if os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        proc = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        for _ in range(50):
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return proc, f":{number}"
            time.sleep(0.1)
        proc.send_signal(signal.SIGTERM)
        proc.wait()
    sys.exit("no virtual X server could be started")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("craft")
    parser.add_argument("stage")
    parser.add_argument("other", nargs="?")
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    for tool in ("wine", "Xvfb"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed")
    stages = [args.stage] + ([args.other] if args.other else [])
    work = tempfile.mkdtemp(prefix="wine-opening.")
    xvfb, display = virtual_display()
    env = dict(os.environ, WINEDEBUG="-all", DISPLAY=display)
    try:
        with open("/proc/loadavg") as load:
            print(f"load at the start: {' '.join(load.read().split()[:3])}")
        print("| program | image | folder | wall (median) | peak | own | mapped files |")
        print("|---|---|---|---|---|---|---|")
        for mib in (16, 256):
            folder = os.path.join(work, str(mib))
            image = subprocess.run([args.craft, folder, "versions", str(mib * MIB)], check=True,
                                   capture_output=True, text=True).stdout.split()[0]
            for program, extra in (("tirvol.exe", ["tree", image, "--map-dir", folder]),
                                   ("tirvolx100.exe", ["--quit-when-loaded", image])):
                got = [[] for _ in stages]
                for _ in range(args.runs):
                    for i, stage in enumerate(stages):
                        got[i].append(run_once(
                            ["wine", os.path.join(os.path.abspath(stage), program)] + extra, env))
                for stage, runs in zip(stages, got):
                    wall = statistics.median(r[0] for r in runs)
                    peak = {k: max(r[1][k] for r in runs) / 1024 for k in runs[0][1]}
                    print(f"| {program} | {mib} MiB | {stage} | {wall:.0f} ms | "
                          f"{peak['VmRSS']:.0f} MiB | {peak['RssAnon']:.0f} MiB | "
                          f"{peak['RssFile']:.0f} MiB |")
        with open("/proc/loadavg") as load:
            print(f"load at the end: {' '.join(load.read().split()[:3])}; medians of "
                  f"{args.runs} runs")
    finally:
        xvfb.send_signal(signal.SIGTERM)
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
