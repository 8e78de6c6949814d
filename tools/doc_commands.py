#!/usr/bin/env python3
"""Runs the commands the README and the man page show, as pasted, and fails on any that fails.

README.md: every ```sh block, in a fresh copy of the checkout (the README's commands are run
from its top), after the README's setup: the program's build folder on PATH (the copy's
`build` holds the build's programs). The man page: every example of its EXAMPLES section, in a
fresh empty folder with the same PATH. Each block runs in one bash (`set -e -o pipefail`), its
commands in turn, with a default printer (LPDEST) of the tests' own CUPS scheduler: a command
that ends with a status other than 0 fails the check. A command whose line ends with a comment
of the README's list of markers (the bullets "- `# MARKER`: why" of its section "The examples,
as pasted") is left out, and named; every marker of the list must be used.

    tools/doc_commands.py BUILD WITH_PRIVATE_CUPS README.md doc/loopcalc.1
"""

import concurrent.futures
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

MARKER_SECTION = "### The examples, as pasted"
MARKER_BULLET = re.compile(r"^- `# ([^`]+)`:")
# A queue of the tests' own scheduler (tests/cups/private_cups.h), the default printer.
DEFAULT_QUEUE = "sheetpdf"
TIME_LIMIT = 1200  # seconds for one block, on a heavily loaded machine
# What a block's copy of the checkout leaves out: builds, the repository, the fuzzers' corpora.
NOT_COPIED = re.compile(r"^(build.*|\.git|\.fuzz.*|.*\.deb)$")


class Block:
    def __init__(self, source, line, commands, folder_kind):
        self.source = source            # "README.md" or "loopcalc.1"
        self.line = line                # of its first command
        self.commands = commands        # (line, text as pasted, marker or None)
        self.folder_kind = folder_kind  # "checkout" or "empty"

    def name(self):
        return f"{self.source}:{self.line}"


def markers_of(readme_lines):
    try:
        start = readme_lines.index(MARKER_SECTION)
    except ValueError:
        raise RuntimeError(f"the README has no section '{MARKER_SECTION}'") from None
    markers = []
    for line in readme_lines[start + 1:]:
        if line.startswith("#"):
            break
        match = MARKER_BULLET.match(line)
        if match:
            markers.append(match.group(1))
    if not markers:
        raise RuntimeError(f"'{MARKER_SECTION}' lists no markers")
    return markers


def commands_of(lines, first_line, markers):
    """The shell commands of a block's lines: continued lines joined, comment lines left out,
    each with the marker its last line ends with."""
    commands, current, start = [], [], None
    pattern = re.compile(r"#\s+(" + "|".join(re.escape(m) for m in markers) + r")(:.*)?$")
    for offset, line in enumerate(lines):
        if not current and (not line.strip() or line.lstrip().startswith("#")):
            continue
        if not current:
            start = first_line + offset
        current.append(line)
        if line.rstrip().endswith("\\"):
            continue
        marker = pattern.search(line)
        commands.append((start, "\n".join(current), marker.group(1) if marker else None))
        current = []
    if current:
        raise RuntimeError(f"line {start}: a command continues past its block")
    return commands


def readme_blocks(text, markers):
    lines = text.split("\n")
    blocks = []
    index = 0
    while index < len(lines):
        if lines[index] != "```sh":
            index += 1
            continue
        end = lines.index("```", index + 1)
        commands = commands_of(lines[index + 1:end], index + 2, markers)
        if commands:
            blocks.append(Block("README.md", commands[0][0],
                                commands, "checkout"))
        index = end + 1
    return blocks


def unescaped(line, number):
    """The line as the man page shows it: \\- a dash, \\e a backslash; any other escape is
    the page's formatting, which a reader does not paste."""
    if re.search(r"\\[^-e]", line):
        raise RuntimeError(f"loopcalc.1:{number}: an escape the check cannot read: {line}")
    return re.sub(r"\\[-e]", lambda match: "-" if match.group(0) == "\\-" else "\\", line)


def man_blocks(text, markers):
    """Each .RS ... .RE of the EXAMPLES section, its lines as a reader pastes them."""
    lines = text.split("\n")
    try:
        start = lines.index(".SH EXAMPLES")
    except ValueError:
        raise RuntimeError("the man page has no EXAMPLES section") from None
    blocks, inside, first, body = [], False, 0, []
    for number, line in enumerate(lines[start + 1:], start + 2):
        if line.startswith(".SH"):
            break
        if line == ".RS":
            inside, first, body = True, number + 1, []
        elif line == ".RE":
            inside = False
            commands = commands_of(body, first, markers)
            if commands:
                blocks.append(Block("loopcalc.1", commands[0][0], commands, "empty"))
        elif inside and not line.startswith("."):
            body.append(unescaped(line, number))
    return blocks


def program_words(program):
    """The commands of the program's --help synopsis."""
    usage = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=60,
                           check=True).stdout.split("\n\n", 1)[0]
    return re.findall(r"^(?:usage:|\s+)\s*loopcalc ([a-z]+)\b", usage, re.MULTILINE)


def copy_checkout(source, build, folder):
    shutil.copytree(source, folder, symlinks=True, dirs_exist_ok=True,
                    ignore=lambda where, names: [n for n in names if pathlib.Path(where) == source
                                                 and NOT_COPIED.match(n)])
    # The setup's build folder: the programs of the build that is checked.
    (folder / "build").mkdir()
    for entry in build.iterdir():
        if entry.is_file() and os.access(entry, os.X_OK):
            (folder / "build" / entry.name).symlink_to(entry)


def run_block(block, source, build, cups):
    run_commands = [command for _, command, marker in block.commands if marker is None]
    if not run_commands:
        return block, None, ""
    with tempfile.TemporaryDirectory(prefix="loopcalc-doc-") as temporary:
        folder = pathlib.Path(temporary) / "here"
        if block.folder_kind == "checkout":
            copy_checkout(source, build, folder)
        else:
            folder.mkdir()
        script = "\n".join([
            "set -e -o pipefail",
            "trap 'echo \"status $? from: $BASH_COMMAND\" >&2' ERR",
            f"export PATH={shell_quoted(str(folder / 'build') if block.folder_kind == 'checkout' else str(build))}:\"$PATH\"",
            *run_commands, ""])
        (pathlib.Path(temporary) / "block.sh").write_text(script)
        try:
            done = subprocess.run([str(cups), "env", f"LPDEST={DEFAULT_QUEUE}", "bash",
                                   str(pathlib.Path(temporary) / "block.sh")],
                                  cwd=folder, capture_output=True, text=True,
                                  timeout=TIME_LIMIT, check=False)
        except subprocess.TimeoutExpired:
            return block, f"still running after {TIME_LIMIT} s", ""
        if done.returncode != 0:
            tail = "\n".join((done.stdout.splitlines() + done.stderr.splitlines())[-30:])
            return block, f"status {done.returncode}", tail
        return block, None, ""


def shell_quoted(text):
    return "'" + text.replace("'", "'\\''") + "'"


def main(argv):
    if len(argv) != 5:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = pathlib.Path(argv[1]).resolve()
    cups = pathlib.Path(argv[2]).resolve()
    readme = pathlib.Path(argv[3]).resolve()
    man = pathlib.Path(argv[4]).resolve()
    source = readme.parent
    readme_text = readme.read_text()
    markers = markers_of(readme_text.split("\n"))
    blocks = readme_blocks(readme_text, markers) + man_blocks(man.read_text(), markers)
    failures = []

    used = {marker for block in blocks for _, _, marker in block.commands if marker}
    for marker in markers:
        if marker not in used:
            failures.append(f"the marker '# {marker}' of the README's list marks no command")
    # The man page shows an example of every command.
    man_commands = " ".join(command for block in blocks if block.source == "loopcalc.1"
                            for _, command, _ in block.commands)
    for word in program_words(str(build / "loopcalc")):
        if not re.search(rf"(^|\s)loopcalc {word}\b", man_commands):
            failures.append(f"the man page's EXAMPLES show no 'loopcalc {word}'")

    for block in blocks:
        for line, command, marker in block.commands:
            if marker:
                first = command.split("\n", 1)[0]
                print(f"{block.source}:{line}: not run ({marker}): {first}")
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        results = list(pool.map(lambda block: run_block(block, source, build, cups), blocks))
    ran = 0
    for block, problem, tail in results:
        count = sum(1 for _, _, marker in block.commands if marker is None)
        ran += count
        if problem:
            failures.append(f"{block.name()}: {problem}\n{tail}")
        elif count:
            print(f"{block.name()}: {count} command(s) ran")
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    print(f"{ran} commands of {len(blocks)} blocks run, {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except (RuntimeError, subprocess.CalledProcessError) as problem:
        print(f"doc_commands: {problem}", file=sys.stderr)
        sys.exit(1)
