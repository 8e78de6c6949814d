#!/usr/bin/env python3
"""Checks the --json output of every command against its schema in doc/json.

Each doc/json/<command>.schema.json needs its sample command lines in SAMPLES (one line adds
a command; {source} in an argument stands for the source tree, for a sample's input file); a
schema without samples is a failure, and so is a command's JSON without its schema. Each
schema's $id is urn:loopcalc:json-schema:<command>:<the format_version it describes>. Every output is read strictly (no NaN,
no Infinity, no duplicate key), validated against JSON Schema draft 2020-12, and every key
the schema names must carry a description.

    tools/json_schema_check.py build/loopcalc [doc/json]
"""

import json
import pathlib
import subprocess
import sys

import jsonschema

SOURCE = pathlib.Path(__file__).resolve().parent.parent

SAMPLE = ["--tube", "10", "--allowance", "8", "--frequency", "137.5", "--aspect", "1.45",
          "--mean", "1.07", "--deviation", "3.27"]
SIX_METRE = ["--tube", "22", "--allowance", "20", "--frequency", "50.2", "--aspect", "1.45",
             "--mean", "1.07", "--deviation", "3.27"]
# A frequency and an aspect ratio below 1 and a line above a megohm: numbers a lax writer
# gets wrong (.5, 2e+06).
AWKWARD = ["--tube", "10", "--allowance", "8", "--frequency", "0.9", "--aspect", "0.5",
           "--mean", "1.07", "--deviation", "3.27"]

# The command lines of each schema's samples, the program's arguments after its name.
SAMPLES = {
    "sheet": [
        ["sheet", *SAMPLE, "--json"],
        ["sheet", *AWKWARD, "--json", "--bend-radius", "15", "--insulation", "14"],
        ["sheet", *SAMPLE, "--json", "--feed-gap", "20"],
        ["sheet", *SAMPLE, "--json", "--bend-radius", "0"],
    ],
    "check": [
        ["check", *SAMPLE, "--json"],
        ["check", *SAMPLE, "--json", "--tune", "swr"],
        ["check", *SAMPLE, "--json", "--sense", "lhcp", "--points", "5"],
        ["check", *SIX_METRE, "--json", "--ground", "3", "--soil", "sea"],
        ["check", *SIX_METRE, "--json", "--ground", "2", "--soil", "perfect", "--sense", "lhcp"],
        ["check", *SAMPLE, "--json", "--ground-heights", "1:2:0.5"],
        ["check", *SAMPLE, "--json", "--ground-heights", "0.5:1:0.5", "--soil", "sea",
         "--sense", "lhcp"],
        ["check", *AWKWARD, "--json", "--points", "3", "--impedance", "2000000"],
        # A zenith so circular that nec2c's digits cannot resolve the other hand.
        ["check", "--tube", "28", "--allowance", "25", "--frequency", "29", "--aspect", "1.7",
         "--mean", "1.0726", "--deviation", "2.72", "--json"],
    ],
    "optimise": [
        ["optimise", *AWKWARD[:8], "--sense", "lhcp", "--json"],
    ],
    "fit": [
        # The model's own sweep of the sample built 2 % too large, and an SWR table (no phase).
        ["fit", "{source}/src/fit/testdata/sample-built-2pc-large.s1p", *SAMPLE, "--json"],
        ["fit", "{source}/src/measurement/testdata/analyser-swr.csv", *SAMPLE, "--json",
         "--cable", "1.5", "--velocity", "0.66"],
        # Taken at the feed, given as if through lossy coax: not explained, no cuts, no rebuild.
        ["fit", "{source}/src/fit/testdata/sample-built-2pc-large.s1p", *SAMPLE, "--json",
         "--cable", "40", "--velocity", "0.66", "--cable-loss", "30"],
    ],
}


def refuse_constant(name):
    raise ValueError(f"{name} is not JSON")


def refuse_duplicates(pairs):
    keys = [key for key, _ in pairs]
    duplicates = sorted({key for key in keys if keys.count(key) > 1})
    if duplicates:
        raise ValueError(f"duplicate keys {duplicates}")
    return dict(pairs)


def strict_json(text):
    return json.loads(text, parse_constant=refuse_constant, object_pairs_hook=refuse_duplicates)


def undescribed_keys(schema, where="#"):
    """The places in the schema where a named key has no description."""
    missing = []
    if isinstance(schema, dict):
        for key, sub in schema.get("properties", {}).items():
            if not (isinstance(sub, dict) and sub.get("description")):
                missing.append(f"{where}/properties/{key}")
        for key, sub in schema.items():
            if key not in ("if", "not"):  # conditions name keys; they do not define them
                missing += undescribed_keys(sub, f"{where}/{key}")
    elif isinstance(schema, list):
        for index, sub in enumerate(schema):
            missing += undescribed_keys(sub, f"{where}/{index}")
    return missing


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    program = argv[1]
    folder = pathlib.Path(argv[2] if len(argv) == 3 else SOURCE / "doc" / "json")
    problems = []
    schemas = sorted(folder.glob("*.schema.json"))
    if not schemas:
        problems.append(f"no schemas in {folder}")
    for path in schemas:
        command = path.name.removesuffix(".schema.json")
        schema = strict_json(path.read_text())
        jsonschema.Draft202012Validator.check_schema(schema)
        problems += [f"{path.name}: no description at {place}"
                     for place in undescribed_keys(schema)]
        versions = {sub.get("properties", {}).get("format_version", {}).get("const")
                    for sub in [schema, *schema.get("$defs", {}).values()]} - {None}
        expected_ids = {f"urn:loopcalc:json-schema:{command}:{version}" for version in versions}
        if len(versions) != 1 or schema.get("$id") not in expected_ids:
            problems.append(f"{path.name}: $id {schema.get('$id')!r} is not "
                            f"{' or '.join(sorted(expected_ids)) or 'named for its format_version'}")
        validator = jsonschema.Draft202012Validator(schema)
        if command not in SAMPLES:
            problems.append(f"{path.name}: no sample command lines for '{command}'")
        for arguments in SAMPLES.get(command, []):
            line = "loopcalc " + " ".join(arguments)
            run = subprocess.run(
                [program, *(word.replace("{source}", str(SOURCE)) for word in arguments)],
                capture_output=True, text=True, timeout=600, check=False)
            if run.returncode not in (0, 1) or not run.stdout:
                problems.append(f"{line}: status {run.returncode}: {run.stderr.strip()}")
                continue
            try:
                output = strict_json(run.stdout)
            except ValueError as error:
                problems.append(f"{line}: not strict JSON: {error}")
                continue
            for error in validator.iter_errors(output):
                place = "/".join(str(part) for part in error.absolute_path)
                problems.append(f"{line}: at /{place}: {error.message}")
    problems += [f"no schema for the samples of '{command}'" for command in SAMPLES
                 if not (folder / f"{command}.schema.json").exists()]
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"{len(schemas)} schemas, "
          f"{sum(len(SAMPLES.get(p.name.removesuffix('.schema.json'), [])) for p in schemas)} "
          f"outputs: {'FAILED' if problems else 'valid'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
