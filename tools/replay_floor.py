#!/usr/bin/env python3
"""A command's wall time against a serial replay of its own nec2c runs over the processors it
may use, as a paired figure, and nec2c's processor time per run.

    tools/replay_floor.py [--rounds N] [--jobs J] [--loopcalc PATH] COMMAND ARGUMENT...

for example

    tools/replay_floor.py --jobs 6 fit src/fit/testdata/sample-built-2pc-large.s1p \\
        --tube 10 --allowance 8 --frequency 137.5 --aspect 1.45 --mean 1.07 --deviation 3.27

Each round runs `loopcalc COMMAND ARGUMENT... --jobs J` once and times it, then runs it again
with a nec2c of this script's first on PATH that keeps a copy of every deck before it hands
over to the real nec2c, then runs the kept decks with the real nec2c one after another, from
a shell loop for each kind of deck. The floor is the sum of those loops' wall times over the processors (J, or fewer where the
process may use fewer: `taskset` sets that); the figure is the median of the rounds' ratios
of the wall time to the floor. The processor time per run is nec2c's own (user and system),
given for the runs of each kind of deck (its FR and RP cards), since the searches' runs and
the final check's ask for different work (their mean, from the loop's children). Prints the load average before and after, since
the machine may be shared."""

import argparse
import collections
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RECORDER = """#!/bin/sh
# Keeps the deck (the -i argument, relative to the run's folder) and runs the real nec2c.
for word in "$@"; do
    case "$word" in
        -i*) cp -- "${{word#-i}}" "$(mktemp {folder}/deck-XXXXXXXX)" ;;
    esac
done
exec {real} "$@"
"""


def timed(argv, **options):
    start = time.perf_counter()
    finished = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **options)
    elapsed = time.perf_counter() - start
    if finished.returncode not in (0, 1):
        sys.exit(f"{' '.join(argv)}: exit status {finished.returncode}\n"
                 f"{finished.stderr.decode(errors='replace')}")
    return elapsed


def kind_of(deck):
    """The deck's frequency and pattern cards, the card words that say what it asks for."""
    cards = [line for line in deck.splitlines() if re.match(r"(FR|RP|XQ) ", line)]
    frequency = [card.split()[2] for card in cards if card.startswith("FR ")]
    pattern = [" ".join(card.split()[2:4]) for card in cards if card.startswith("RP ")]
    return (f"{'+'.join(frequency)} frequencies, "
            + (f"pattern {'+'.join(pattern).replace(' ', 'x')}" if pattern else "no pattern"))


def replay(decks, folder):
    """The decks of each kind run by the real nec2c one after another, from one shell loop
    (so that starting each run costs what a shell's start costs, not Python's): for each
    kind, the count, the wall time and nec2c's processor time."""
    kinds = collections.defaultdict(list)
    for deck in decks:
        kinds[kind_of(deck)].append(deck)
    results = []
    for kind, group in sorted(kinds.items(), key=lambda item: -len(item[1])):
        names = []
        for index, deck in enumerate(group):
            names.append(f"replay-{index}.nec")
            with open(os.path.join(folder, names[-1]), "w") as file:
                file.write(deck)
        loop = 'for deck in "$@"; do nec2c -i"$deck" -oreplay.out || exit 1; done'
        before = os.times()
        wall = timed(["sh", "-c", loop, "sh", *names], cwd=folder)
        after = os.times()
        processor = (after.children_user - before.children_user
                     + after.children_system - before.children_system)
        results.append((kind, len(group), wall, processor))
        for name in names:
            os.remove(os.path.join(folder, name))
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--loopcalc", default="build/loopcalc")
    options, command = parser.parse_known_args()
    real = shutil.which("nec2c")
    if real is None:
        sys.exit("nec2c is not on PATH")
    loopcalc = os.path.abspath(options.loopcalc)
    processors = min(options.jobs, len(os.sched_getaffinity(0)))
    print(f"load average before: {' '.join(f'{x:.2f}' for x in os.getloadavg())}; "
          f"{processors} of {os.cpu_count()} processors")
    argv = [loopcalc, *command, "--jobs", str(options.jobs)]
    ratios = []
    with tempfile.TemporaryDirectory(prefix="replay-floor-") as folder:
        decks_folder = os.path.join(folder, "decks")
        tools = os.path.join(folder, "bin")
        os.mkdir(tools)
        with open(os.path.join(tools, "nec2c"), "w") as file:
            file.write(RECORDER.format(folder=decks_folder, real=real))
        os.chmod(os.path.join(tools, "nec2c"), 0o755)
        recording = dict(os.environ, PATH=tools + os.pathsep + os.environ.get("PATH", ""))
        for round_number in range(options.rounds):
            wall = timed(argv)
            shutil.rmtree(decks_folder, ignore_errors=True)
            os.mkdir(decks_folder)
            timed(argv, env=recording)
            decks = []
            for name in sorted(os.listdir(decks_folder)):
                with open(os.path.join(decks_folder, name)) as file:
                    decks.append(file.read())
            results = replay(decks, folder)
            serial = sum(wall for _, _, wall, _ in results)
            floor = serial / processors
            ratios.append(wall / floor)
            print(f"round {round_number + 1}: {wall:.2f} s for {len(decks)} runs; serial replay "
                  f"{serial:.2f} s; floor {floor:.2f} s; ratio {wall / floor:.2f}")
            for kind, count, kind_wall, processor in results:
                print(f"    {count} runs of {kind}: {kind_wall / count * 1000:.1f} ms each, "
                      f"nec2c's processor time {processor / count * 1000:.1f} ms each")
    print(f"load average after: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    print(f"wall time over floor: {statistics.median(ratios):.2f} (median of {len(ratios)})")


if __name__ == "__main__":
    main()
