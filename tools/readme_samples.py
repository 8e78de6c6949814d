#!/usr/bin/env python3
"""Regenerates the README's sample outputs from the program, or checks that they match it.

A sample is a fenced block right after a marker line

    <!-- sample: check --tube 10 ... -->

whose block holds what `loopcalc check --tube 10 ...` prints on standard output. After the
arguments a marker may narrow the output: `| head N` keeps its first N lines, and
`| from "TEXT" to "TEXT"` the lines from the first that holds the one text to the next that
holds the other. The numbers that change from run to run (the optimiser's engine runs and its
wall time, on its "Engine runs:" line; the fit's, on its "Fitted in" line) are masked in both
before the check compares. The program runs in the source tree's top folder, so that a sample's
input file is named from there.

    tools/readme_samples.py build/loopcalc            rewrites README.md's samples
    tools/readme_samples.py --check build/loopcalc    fails if a sample differs (a diff)
"""

import difflib
import pathlib
import re
import shlex
import subprocess
import sys

MARKER = re.compile(r"^<!-- sample: (?P<sample>.*) -->$")
FENCE = "```"
# The run count depends on how many engines run at once, the time on the machine.
RUN_DEPENDENT = [(re.compile(r"^Engine runs: \d+ of nec2c, in [\d.]+ s$"),
                  "Engine runs: N of nec2c, in S s"),
                 (re.compile(r"^Fitted in [\d.]+ s: \d+ models, \d+ nec2c runs$"),
                  "Fitted in S s: M models, N nec2c runs")]
# A sample's input files are named from the source tree's top.
SOURCE = pathlib.Path(__file__).resolve().parent.parent


def parse_sample(sample):
    """The program's arguments and the narrowing of its output, from a marker."""
    words = shlex.split(sample)
    arguments, filters = [], []
    while words and words[0] != "|":
        arguments.append(words.pop(0))
    while words:
        words.pop(0)  # the "|"
        kind = words.pop(0) if words else ""
        if kind == "head" and words:
            filters.append(("head", int(words.pop(0))))
        elif kind == "from" and len(words) >= 3 and words[1] == "to":
            filters.append(("from", words[0], words[2]))
            del words[:3]
        else:
            raise ValueError(f"marker '{sample}': unknown narrowing '{kind}'")
    if not arguments:
        raise ValueError(f"marker '{sample}': no command")
    return arguments, filters


def narrowed(lines, filters, sample):
    for each in filters:
        if each[0] == "head":
            lines = lines[:each[1]]
            continue
        first = next((i for i, line in enumerate(lines) if each[1] in line), None)
        if first is None:
            raise ValueError(f"marker '{sample}': no line holds '{each[1]}'")
        last = next((i for i in range(first, len(lines)) if each[2] in lines[i]), None)
        if last is None:
            raise ValueError(f"marker '{sample}': no line after '{each[1]}' holds '{each[2]}'")
        lines = lines[first:last + 1]
    return lines


def program_output(program, sample):
    arguments, filters = parse_sample(sample)
    run = subprocess.run([str(pathlib.Path(program).resolve()), *arguments], capture_output=True,
                         text=True, timeout=600, check=False, cwd=SOURCE)
    if run.returncode != 0:
        raise ValueError(f"loopcalc {sample}: status {run.returncode}: {run.stderr.strip()}")
    return narrowed(run.stdout.splitlines(), filters, sample)


def masked(lines):
    result = []
    for line in lines:
        for pattern, mask in RUN_DEPENDENT:
            if pattern.match(line):
                line = mask
        result.append(line)
    return result


def samples(text_lines):
    """(marker's words, index of the block's first line, index of its closing fence) of each."""
    found = []
    for index, line in enumerate(text_lines):
        match = MARKER.match(line)
        if not match:
            continue
        opening = index + 1
        if opening >= len(text_lines) or text_lines[opening] != FENCE:
            raise ValueError(f"line {index + 1}: a sample marker needs a ``` block after it")
        closing = next((i for i in range(opening + 1, len(text_lines))
                        if text_lines[i] == FENCE), None)
        if closing is None:
            raise ValueError(f"line {index + 1}: the sample's block is not closed")
        found.append((match.group("sample"), opening + 1, closing))
    return found


def main(argv):
    check = "--check" in argv
    rest = [word for word in argv[1:] if word != "--check"]
    if len(rest) not in (1, 2):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    program = rest[0]
    readme = pathlib.Path(rest[1] if len(rest) == 2 else
                          pathlib.Path(__file__).resolve().parent.parent / "README.md")
    lines = readme.read_text().split("\n")
    found = samples(lines)
    if not found:
        print(f"{readme}: no sample markers", file=sys.stderr)
        return 1
    differing = 0
    # From the last, so that the earlier blocks' places stay as found.
    for sample, first, closing in reversed(found):
        output = program_output(program, sample)
        shown = lines[first:closing]
        if check:
            if masked(shown) != masked(output):
                differing += 1
                sys.stderr.writelines(
                    line + "\n" for line in difflib.unified_diff(
                        masked(shown), masked(output), f"README: {sample}", "the program",
                        lineterm=""))
        else:
            lines[first:closing] = output
    if check:
        print(f"{len(found)} samples, {differing} differing from the program")
        return 1 if differing else 0
    readme.write_text("\n".join(lines))
    print(f"{len(found)} samples rewritten in {readme}")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except ValueError as problem:
        print(problem, file=sys.stderr)
        sys.exit(1)
