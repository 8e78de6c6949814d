#!/usr/bin/env python3
"""Paired wall-clock timing of two or more commands, run in turn (A B A B ...), so that a
change in the machine's load falls on all of them alike. Each command is one argument, split
as a shell would split it, and run without a shell; its output goes to /dev/null.

    tools/paired_timing.py [--runs N] [--warmup W] "command one" "command two" ...

Prints each command's median and mean, and the median of the per-round ratios of each
command's time to the last command's."""

import argparse
import shlex
import statistics
import subprocess
import sys
import time


def run_once(argv):
    start = time.perf_counter()
    finished = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if finished.returncode != 0:
        sys.exit(f"{shlex.join(argv)}: exit status {finished.returncode}")
    return elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--warmup", type=int, default=3)
    parser.add_argument("commands", nargs="+")
    options = parser.parse_args()
    commands = [shlex.split(command) for command in options.commands]
    for _ in range(options.warmup):
        for argv in commands:
            run_once(argv)
    times = [[] for _ in commands]
    for _ in range(options.runs):
        for index, argv in enumerate(commands):
            times[index].append(run_once(argv))
    last = times[-1]
    for index, command in enumerate(options.commands):
        ratios = [mine / base for mine, base in zip(times[index], last)]
        print(f"{command}\n    median {statistics.median(times[index]) * 1000:.1f} ms, "
              f"mean {statistics.mean(times[index]) * 1000:.1f} ms, "
              f"ratio to the last {statistics.median(ratios):.3f} (median of {options.runs})")


if __name__ == "__main__":
    main()
