#!/usr/bin/env python3
"""Checks the bash completion the build writes against what the program says it takes.

The script is the program's own (`loopcalc --completion bash`); the build writes it beside the
program and `make install` puts it in share/bash-completion/completions. Sourced in a bash of its
own and driven as bash drives it (COMP_WORDS, COMP_CWORD, then the function `complete -p`
names), and typed with Tab into an interactive bash in tmux, it must offer, after each command's word, exactly the options that command's --help
shows; after an option, the words its value is shown as (`rhcp|lhcp`), file names for a FILE
or a PRINTER, nothing for any other value; file names for the fit's FILE; and the commands at
the first word. The help is read, not the declarations, so that a script written by hand or
left from an older program fails.

    tools/bash_completion_check.py build/loopcalc build/loopcalc.bash-completion [build]

With the build folder, `cmake --install` into a temporary folder must put the same script
there.
"""

import os
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile
import time

FILES = ["sweep.s1p", "notes.txt", "sub"]  # "sub" is a folder
CHOICES = re.compile(r"^[a-z0-9-]+(\|[a-z0-9-]+)*$")


class Failures:
    def __init__(self):
        self.lines = []

    def expect(self, what, got, expected):
        if got != expected:
            self.lines.append(f"{what}: offered {sorted(got)}, expected {sorted(expected)}")


def synopsis(help_text):
    """The words of a usage's synopsis lines (up to the first empty line), brackets kept."""
    head = help_text.split("\n\n", 1)[0]
    return re.findall(r"\[[^\[\]]*(?:\[[^\]]*\][^\[\]]*)?\]|\S+", head)


def parse_command(words):
    """(operand or None, {option: (kind, value name)}) from a command's synopsis words after
    its own word; kind is "flag", "value" or "optional"."""
    operand, options = None, {}
    index = 0
    while index < len(words):
        word = words[index]
        index += 1
        if word.startswith("["):
            name, _, value = word[1:-1].partition(" ")
        elif word.startswith("--"):
            # A required option: its value is the next word.
            name, value = word, ""
            if index < len(words) and not words[index].startswith(("-", "[")):
                value = words[index]
                index += 1
        else:
            operand = word
            continue
        if not value:
            options[name] = ("flag", "")
        elif value.startswith("["):
            options[name] = ("optional", value[1:-1])
        else:
            options[name] = ("value", value)
    return operand, options


def value_offers(value_name):
    """What the value shown so is completed with: ("files",), ("words", set) or nothing."""
    shown = value_name.split("|")
    if "FILE" in shown or "PRINTER" in shown:
        return ("files",)
    if CHOICES.match(value_name):
        return ("words", set(shown))
    return ("words", set())


class Bash:
    def __init__(self, script, folder):
        self.script = script
        self.folder = folder

    def complete(self, words, current=None):
        """COMPREPLY for the command line `words`, completing the last word of it."""
        cword = len(words) - 1 if current is None else current
        driver = ('source "$1"; shift; cword=$1; shift; COMP_WORDS=("$@"); COMP_CWORD=$cword; '
                  'COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}; '
                  'function=$(complete -p loopcalc | sed -n "s/^complete -F \\([^ ]*\\) loopcalc$/\\1/p"); '
                  '[ -n "$function" ] || { echo "no complete -F for loopcalc" >&2; exit 3; }; '
                  '"$function" loopcalc "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"; '
                  'printf "%s\\n" "${COMPREPLY[@]}"')
        run = subprocess.run(["bash", "--norc", "--noprofile", "-c", driver, "bash",
                              str(self.script), str(cword), *words],
                             capture_output=True, text=True, cwd=self.folder, timeout=60,
                             check=False)
        if run.returncode != 0 or run.stderr:
            raise RuntimeError(f"completing {shlex.join(words)}: status {run.returncode}: "
                               f"{run.stderr.strip()}")
        return {line for line in run.stdout.split("\n") if line}


# A line typed into an interactive bash, Tab pressed, and the line bash completes it to.
TYPED = [("loopcalc temp", "loopcalc template "),
         ("loopcalc check --sen", "loopcalc check --sense "),
         ("loopcalc check --sense=l", "loopcalc check --sense=lhcp "),
         ("loopcalc check --paper", "loopcalc check --paper"),
         ("loopcalc fit sw", "loopcalc fit sweep.s1p ")]


def typed_in_bash(script, folder, failures):
    """The script as a user meets it: sourced in an interactive bash in a tmux pane, with Tab."""
    tmux = ["tmux", "-L", f"loopcalc-completion-{os.getpid()}"]
    subprocess.run(tmux + ["-f", "/dev/null", "new-session", "-d", "-x", "120", "-y", "20",
                           "-c", str(folder), "bash --norc --noprofile"], check=True, timeout=60)
    try:
        def last_line():
            pane = subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True, text=True,
                                  check=True, timeout=60).stdout
            lines = [line.rstrip() for line in pane.split("\n") if line.strip()]
            return lines[-1] if lines else ""

        def wait_for(line):
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                if last_line() == line:
                    return True
                time.sleep(0.05)
            return False

        subprocess.run(tmux + ["send-keys", f"PS1='> '; source {shlex.quote(str(script))}",
                               "Enter"], check=True, timeout=60)
        if not wait_for(">"):
            failures.lines.append(f"bash in tmux shows no prompt: {last_line()!r}")
            return
        for line, completed in TYPED:
            subprocess.run(tmux + ["send-keys", "-l", line], check=True, timeout=60)
            subprocess.run(tmux + ["send-keys", "Tab"], check=True, timeout=60)
            # The line completed (or, where nothing is offered, left as typed) once bash
            # has answered the Tab; a mark typed after it shows that it has.
            subprocess.run(tmux + ["send-keys", "-l", "#"], check=True, timeout=60)
            if not wait_for("> " + completed + "#"):
                failures.lines.append(f"Tab after {line!r} in bash gave {last_line()!r}, "
                                      f"expected {'> ' + completed + '#'!r}")
            subprocess.run(tmux + ["send-keys", "C-u"], check=True, timeout=60)
            wait_for(">")
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True, timeout=60, check=False)


def help_of(program, *words):
    run = subprocess.run([program, *words, "--help"], capture_output=True, text=True,
                         timeout=60, check=True)
    return run.stdout


def check_command(bash, failures, word, operand, options, files):
    everything = set(options) | {"--help", "--version"}
    line = ["loopcalc", word]
    failures.expect(f"loopcalc {word} --", bash.complete(line + ["--"]), everything)
    failures.expect(f"loopcalc {word} (nothing typed)", bash.complete(line + [""]),
                    files if operand else everything)
    given = line + (["sweep.s1p"] if operand else [])
    if operand:
        failures.expect(f"loopcalc {word} FILE", bash.complete(given + [""]), everything)
        failures.expect(f"loopcalc {word} -- ", bash.complete(line + ["--", ""]), files)
        failures.expect(f"loopcalc {word} -- FILE", bash.complete(line + ["--", "x", ""]), set())
    else:
        failures.expect(f"loopcalc {word} -- ", bash.complete(line + ["--", ""]), set())
    for name, (kind, value_name) in options.items():
        if kind == "flag":
            failures.expect(f"loopcalc {word} {name}", bash.complete(given + [name, ""]),
                            everything)
            continue
        offers = value_offers(value_name)
        expected = files if offers[0] == "files" else offers[1]
        alone = expected | (everything if kind == "optional" else set())
        failures.expect(f"loopcalc {word} {name}", bash.complete(given + [name, ""]), alone)
        # "--name=" where "=" breaks words (bash's default), and where it does not.
        failures.expect(f"loopcalc {word} {name} =", bash.complete(given + [name, "="]),
                        expected)
        failures.expect(f"loopcalc {word} {name}=", bash.complete(given + [name + "="]),
                        {name + "=" + each for each in expected})
        if kind == "value":
            # Its value given, what follows is an option again, or the fit's FILE still missing.
            for value in ([name, "1"], [name, "=", "1"]):
                failures.expect(f"loopcalc {word} {' '.join(value)}",
                                bash.complete(given + value + [""]), everything)
                if operand:
                    failures.expect(f"loopcalc {word} {' '.join(value)} (no FILE yet)",
                                    bash.complete(line + value + [""]), files)

def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    program, script = argv[1], pathlib.Path(argv[2]).resolve()
    printed = subprocess.run([program, "--completion", "bash"], capture_output=True, text=True,
                             timeout=60, check=True).stdout
    failures = Failures()
    if script.read_text() != printed:
        failures.lines.append(f"{script} is not what `loopcalc --completion bash` prints")
    with tempfile.TemporaryDirectory() as folder:
        for name in FILES:
            path = pathlib.Path(folder) / name
            path.mkdir() if name == "sub" else path.write_text("")
        files = set(FILES)
        bash = Bash(script, folder)

        top = help_of(program)
        commands = []
        program_options = {}
        entries = []  # a synopsis each, its wrapped lines joined
        for line in top.split("\n\n", 1)[0].split("\n"):
            line = line.replace("usage:", "", 1).strip()
            if line.startswith("loopcalc") or not entries:
                entries.append(line)
            else:
                entries[-1] += " " + line
        for entry in entries:
            words = synopsis(entry)
            if not words or words[0] != "loopcalc":
                raise RuntimeError(f"not a synopsis: {entry}")
            if len(words) > 1 and not words[1].startswith(("-", "[")):
                commands.append(words[1])
            elif len(words) > 1 and words[1] != "[COMMAND]":
                program_options.update(parse_command(words[1:])[1])
        if len(commands) < 6 or "--printer" not in program_options:
            raise RuntimeError(f"the help shows the commands {commands} and the options "
                               f"{sorted(program_options)}")
        # The optimiser's other spelling is the same command.
        if help_of(program, "optimize") != help_of(program, "optimise"):
            raise RuntimeError("loopcalc optimize --help is not loopcalc optimise --help")
        spellings = commands + ["optimize"]
        top_words = set(program_options) | {"--help", "--version"}
        failures.expect("loopcalc (nothing typed)", bash.complete(["loopcalc", ""]),
                        set(spellings) | top_words)
        failures.expect("loopcalc ch", bash.complete(["loopcalc", "ch"]), {"check"})
        failures.expect("loopcalc check (the word typed whole)",
                        bash.complete(["loopcalc", "check"]), {"check"})
        failures.expect("loopcalc --", bash.complete(["loopcalc", "--"]), top_words)
        for name, (kind, value_name) in program_options.items():
            offers = value_offers(value_name)
            failures.expect(f"loopcalc {name}", bash.complete(["loopcalc", name, ""]),
                            files if offers[0] == "files" else offers[1])

        for word in spellings:
            words = synopsis(help_of(program, word))
            if words[:3] != ["Usage:", "loopcalc", "optimise" if word == "optimize" else word]:
                raise RuntimeError(f"loopcalc {word} --help begins {words[:3]}")
            operand, options = parse_command(words[3:])
            if not options:
                raise RuntimeError(f"loopcalc {word} --help shows no options")
            check_command(bash, failures, word, operand, options, files)
        # A part of a word, and of a file name.
        failures.expect("loopcalc check --gr", bash.complete(["loopcalc", "check", "--gr"]),
                        {"--ground", "--ground-heights"})
        failures.expect("loopcalc check --svg s",
                        bash.complete(["loopcalc", "check", "--svg", "s"]),
                        {"sub", "sweep.s1p"})
        typed_in_bash(script, folder, failures)

    if len(argv) == 4:
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run(["cmake", "--install", argv[3], "--prefix", prefix],
                           capture_output=True, text=True, timeout=300, check=True)
            installed = pathlib.Path(prefix) / "share/bash-completion/completions/loopcalc"
            if not installed.is_file() or installed.read_text() != printed:
                failures.lines.append(f"cmake --install puts no {installed.relative_to(prefix)} "
                                      "that is the program's script")

    for line in failures.lines:
        print("FAIL:", line, file=sys.stderr)
    print(f"bash completion: {len(failures.lines)} failure(s), commands {', '.join(spellings)}")
    return 1 if failures.lines else 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except (RuntimeError, subprocess.CalledProcessError) as problem:
        print(f"bash_completion_check: {problem}", file=sys.stderr)
        sys.exit(1)
