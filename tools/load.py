#!/usr/bin/env python3
"""Keeps the machine busy for a test run under load: N processes that each spin on a processor
(by default twice the processors this process may use), until stopped by Ctrl+C, SIGTERM or
SIGHUP, or until --seconds have passed. Every busy process goes with it, also when it is killed
outright (each one watches its parent).

    tools/load.py &                 # twice the processors, until killed
    LOAD=$!; ctest --test-dir build -j 4; kill $LOAD
    tools/load.py --processes 30 --seconds 600
"""

import argparse
import os
import signal
import sys
import time


def processors():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def spin(parent):
    # Ends once the parent has gone (the parent's id changes when it is reparented).
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    signal.signal(signal.SIGTERM, signal.SIG_DFL)
    count = 0
    while True:
        count += 1
        if count % 1_000_000 == 0 and os.getppid() != parent:
            os._exit(0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--processes", type=int, default=2 * processors(),
                        help="how many busy processes (default: twice the processors)")
    parser.add_argument("--seconds", type=float, default=None,
                        help="stop after this long (default: until stopped)")
    options = parser.parse_args()
    if options.processes < 1:
        parser.error("--processes must be at least 1")

    stop = []
    for name in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(name, lambda number, frame: stop.append(number))

    parent = os.getpid()
    children = []
    for _ in range(options.processes):
        child = os.fork()
        if child == 0:
            spin(parent)
        children.append(child)
    print(f"load.py: {len(children)} busy processes on {processors()} processors",
          file=sys.stderr, flush=True)

    ends = None if options.seconds is None else time.monotonic() + options.seconds
    while not stop and (ends is None or time.monotonic() < ends):
        # Woken by a signal at once, since its handler only records it.
        time.sleep(0.2 if ends is None else max(0.0, min(0.2, ends - time.monotonic())))
    for child in children:
        try:
            os.kill(child, signal.SIGKILL)
        except ProcessLookupError:
            pass
    for child in children:
        os.waitpid(child, 0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
