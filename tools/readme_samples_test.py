#!/usr/bin/env python3
"""Tests of readme_samples.py, with printf standing in for the program."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parent / "readme_samples.py"
# printf prints its first argument with the escapes in it, so that a marker's arguments
# make any output wanted.
PROGRAM = "/usr/bin/printf"


def run(readme_text, *options):
    with tempfile.TemporaryDirectory() as folder:
        readme = pathlib.Path(folder) / "README.md"
        readme.write_text(readme_text)
        done = subprocess.run([sys.executable, str(SCRIPT), *options, PROGRAM, str(readme)],
                              capture_output=True, text=True, check=False)
        return done, readme.read_text()


def sample(arguments, *lines):
    return "\n".join(["Intro", f"<!-- sample: {arguments} -->", "```", *lines, "```", "Outro"])


class ReadmeSamplesTest(unittest.TestCase):
    def test_a_sample_as_the_program_prints_it_passes(self):
        done, _ = run(sample(r"'one\ntwo\n'", "one", "two"), "--check")
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_a_sample_that_differs_fails_with_a_diff(self):
        done, _ = run(sample(r"'one\ntwo\n'", "one", "three"), "--check")
        self.assertEqual(done.returncode, 1)
        self.assertIn("-three", done.stderr)
        self.assertIn("+two", done.stderr)

    def test_rewriting_puts_the_programs_output_in_the_block_alone(self):
        text = sample(r"'new\n'", "old") + "\n" + sample(r"'b\n'", "a")
        done, rewritten = run(text)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(rewritten, sample(r"'new\n'", "new") + "\n" + sample(r"'b\n'", "b"))

    def test_the_engine_runs_line_is_masked_and_nothing_else(self):
        printed = r"'Engine runs: 1120 of nec2c, in 7.4 s\n'"
        done, _ = run(sample(printed, "Engine runs: 1110 of nec2c, in 13.5 s"), "--check")
        self.assertEqual(done.returncode, 0, done.stderr)
        done, _ = run(sample(r"'in 7.4 s\n'", "in 13.5 s"), "--check")
        self.assertEqual(done.returncode, 1)

    def test_the_output_is_narrowed_as_the_marker_says(self):
        printed = r"'a\nb\nfirst x\nc\nlast y\nd\n'"
        done, rewritten = run(sample(printed + " | head 2", "?"))
        self.assertIn("```\na\nb\n```", rewritten, done.stderr)
        done, rewritten = run(sample(printed + ' | from "first" to "last"', "?"))
        self.assertIn("```\nfirst x\nc\nlast y\n```", rewritten, done.stderr)
        done, _ = run(sample(printed + ' | from "none" to "last"', "?"), "--check")
        self.assertEqual(done.returncode, 1)
        self.assertIn("no line holds 'none'", done.stderr)

    def test_a_failing_command_an_empty_marker_or_one_without_a_block_fails(self):
        done, _ = run(sample("'%d' x", "x"), "--check")  # printf: x is not a number
        self.assertEqual(done.returncode, 1)
        self.assertIn("status 1", done.stderr)
        done, _ = run(sample("", "x"), "--check")
        self.assertEqual(done.returncode, 1)
        self.assertIn("no command", done.stderr)
        done, _ = run("<!-- sample: 'x' -->\nno block\n", "--check")
        self.assertEqual(done.returncode, 1)
        self.assertIn("needs a ``` block", done.stderr)


if __name__ == "__main__":
    unittest.main()
