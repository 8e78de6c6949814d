#!/usr/bin/env python3
"""The optimiser's wall time against its floor, as a paired figure. The floor is what its
nec2c runs would take with nothing else in the way: its engine runs times the median time of
one single-frequency nec2c run of the same model, over the processors it may use. Each round
runs the optimiser once, then that single run of nec2c --single times, so that a change in
the machine's load falls on both; the figure is the median of the rounds' ratios.

    tools/optimise_floor.py [--rounds N] [--single K] [--jobs J] [--loopcalc PATH] \\
        --tube 10 --allowance 8 --frequency 137.5 --aspect 1.45

The model is that of the design the optimiser chose, at the design frequency alone and
segmented for the full sweep, asking for the search's pattern (every theta at half the
azimuths, as SearchPattern in src/optimise/engine_evaluation.h asks), as the search runs
every design. Prints the load average before and after, since the machine may be shared.
tools/replay_floor.py gives the same figure from a serial replay of every deck the run
asked for."""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time


def timed(argv, **options):
    start = time.perf_counter()
    finished = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **options)
    elapsed = time.perf_counter() - start
    if finished.returncode != 0:
        sys.exit(f"{' '.join(argv)}: exit status {finished.returncode}\n"
                 f"{finished.stderr.decode(errors='replace')}")
    return elapsed, finished.stdout


# The search's RP card: 37 thetas from the zenith, 12 azimuths in steps of 15 degrees.
SEARCH_PATTERN = "RP 0 37 12 1000 0 0 5 15"


def single_frequency_deck(loopcalc, result):
    """The full sweep's deck of the optimiser's chosen design (read back with --design, its
    segments those of the full sweep) with its FR card asking for the design frequency alone and
    its RP card the search's pattern."""
    deck = subprocess.run([loopcalc, "nec", "--design", "-"], input=json.dumps(result),
                          stdout=subprocess.PIPE, check=True, text=True).stdout
    frequency = result["design"]["frequency_mhz"]
    single, count = re.subn(r"^FR .*$", f"FR 0 1 0 0 {frequency} 0", deck,
                            flags=re.MULTILINE)
    if count != 1:
        sys.exit("the deck has no single FR card")
    single, count = re.subn(r"^RP .*$", SEARCH_PATTERN, single, flags=re.MULTILINE)
    if count != 1:
        sys.exit("the deck has no single RP card")
    return single


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--single", type=int, default=30)
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--loopcalc", default="build/loopcalc")
    options, design_options = parser.parse_known_args()
    processors = min(options.jobs, len(os.sched_getaffinity(0)))
    print(f"load average before: {' '.join(f'{x:.2f}' for x in os.getloadavg())}; "
          f"{processors} of {os.cpu_count()} processors")
    ratios = []
    with tempfile.TemporaryDirectory(prefix="optimise-floor-") as folder:
        for round_number in range(options.rounds):
            wall, report = timed([options.loopcalc, "optimise", *design_options,
                                  "--jobs", str(options.jobs), "--json"])
            result = json.loads(report)
            deck = os.path.join(folder, "single.nec")
            with open(deck, "w") as file:
                file.write(single_frequency_deck(options.loopcalc, result))
            singles = [timed(["nec2c", "-isingle.nec", "-osingle.out"], cwd=folder)[0]
                       for _ in range(options.single)]
            one = statistics.median(singles)
            floor = result["engine_runs"] * one / processors
            ratios.append(wall / floor)
            print(f"round {round_number + 1}: {wall:.2f} s for {result['engine_runs']} runs; "
                  f"one run {one * 1000:.1f} ms; floor {floor:.2f} s; ratio {wall / floor:.2f}")
    print(f"load average after: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    print(f"wall time over floor: {statistics.median(ratios):.2f} (median of {len(ratios)})")


if __name__ == "__main__":
    main()
