#!/usr/bin/env python3
"""How close the check's own time estimate comes to its real wall time, over the test designs.

For each case the program is asked for its estimate (`loopcalc check ... --estimate`, which
runs nothing), then the check itself is run and timed (the median of --runs runs, its output to
/dev/null). Prints per case the estimate, the real wall time (median, and the fastest run),
the processor time of the program and its nec2c runs, estimate/real for the median and the
fastest run, and the one-minute load average; at the end the worst ratios either way.

    tools/estimate_check.py [--program build/loopcalc] [--runs 5] [--only WORD]

The load of other work on the machine stretches the wall times, a batch of many runs side by
side the most: read the ratios beside the load average, and compare runs taken at a quiet
moment."""

import argparse
import os
import resource
import shlex
import statistics
import subprocess
import sys
import time

SAMPLE = "--tube 10 --allowance 8 --frequency 137.5 --aspect 1.45 --mean 1.07 --deviation 3.27"

# (name, the options after the sample design's; a later value overrides the sample's)
CASES = [
    ("sample", ""),
    ("sample jobs 1", "--jobs 1"),
    ("sample points 3", "--points 3"),
    ("sample span 20 points 101", "--span 20 --points 101"),
    ("sample points 101 jobs 1", "--points 101 --jobs 1"),
    ("435 MHz", "--frequency 435"),
    ("1691 MHz", "--tube 2 --allowance 0 --frequency 1691"),
    ("1691 MHz jobs 1", "--tube 2 --allowance 0 --frequency 1691 --jobs 1"),
    ("mean 3", "--mean 3"),
    ("mean 3 jobs 1", "--mean 3 --jobs 1"),
    ("mean 5 jobs 4", "--mean 5 --jobs 4"),
    ("mean 20 points 9", "--mean 20 --points 9"),
    ("mean 20 points 3 jobs 1", "--mean 20 --points 3 --jobs 1"),
    ("ground 2", "--ground 2"),
    ("ground 2 jobs 1", "--ground 2 --jobs 1"),
    ("ground 2 perfect", "--ground 2 --soil perfect"),
    ("ground 2 mean 5", "--ground 2 --mean 5"),
    ("heights 1:15:1", "--ground-heights 1:15:1"),
    ("heights 1:15:1 jobs 1", "--ground-heights 1:15:1 --jobs 1"),
    ("heights 1:8:1 mean 5", "--ground-heights 1:8:1 --mean 5"),
    ("heights 1:8:1 mean 5 jobs 1", "--ground-heights 1:8:1 --mean 5 --jobs 1"),
]


def estimate(program, options):
    argv = [program, "check", *shlex.split(SAMPLE), *shlex.split(options), "--estimate"]
    line = subprocess.run(argv, check=True, capture_output=True, text=True).stdout
    # "about 1.23 s: ..."
    words = line.split()
    if len(words) < 3 or words[0] != "about" or words[2] != "s:":
        sys.exit(f"{shlex.join(argv)}: unexpected estimate {line!r}")
    return float(words[1])


def timed_run(program, options):
    argv = [program, "check", *shlex.split(SAMPLE), *shlex.split(options)]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    finished = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if finished.returncode != 0:
        sys.exit(f"{shlex.join(argv)}: exit status {finished.returncode}")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default="build/loopcalc")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", help="the cases whose name holds this word")
    options = parser.parse_args()
    cases = [case for case in CASES if not options.only or options.only in case[0]]
    print(f"{'case':30} {'estimate':>9} {'real':>8} {'fastest':>8} {'cpu':>8} {'est/real':>9} "
          f"{'/fastest':>9} {'load':>6}")
    ratios = []
    for name, extra in cases:
        guess = estimate(options.program, extra)
        runs = [timed_run(options.program, extra) for _ in range(options.runs)]
        wall = statistics.median(run[0] for run in runs)
        fastest = min(run[0] for run in runs)
        cpu = statistics.median(run[1] for run in runs)
        load = os.getloadavg()[0]
        ratios.append((guess / wall, name))
        print(f"{name:30} {guess:8.3f}s {wall:7.3f}s {fastest:7.3f}s {cpu:7.3f}s "
              f"{guess / wall:9.2f} {guess / fastest:9.2f} {load:6.1f}", flush=True)
    low, high = min(ratios), max(ratios)
    print(f"estimate/real (median) from {low[0]:.2f} ({low[1]}) to {high[0]:.2f} ({high[1]}); "
          f"{sum(1 for ratio, _ in ratios if 1 / 1.5 <= ratio <= 1.5)} of {len(ratios)} "
          f"within 1.5x; {os.cpu_count()} processors")


if __name__ == "__main__":
    main()
