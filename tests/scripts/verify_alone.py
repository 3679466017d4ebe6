#!/usr/bin/env python3
"""The built program's checks run together and then each alone: every line of the run of all must be
the line the check prints alone, and every check must pass both ways.

usage: verify_alone.py <fieldmarch> <game run folder> <ticks> <check>...

The checks of one run share the process, so a check that leaves state behind it (the player's options,
the input manager, the interface's page) changes the lines of those run after it; run alone, each
starts from the program's own state. The run of all keeps the runner's table order.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from verify_runner import judge, run  # noqa: E402


def line_of(done, name):
    mine = [line for line in done.stdout.splitlines() if line.startswith(name + "=")]
    return mine[0] if len(mine) == 1 else None


def main():
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    program, folder, ticks, names = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
    together, seconds = run(program, folder, ticks, names)
    faults = judge(together, names)
    print(together.stdout, end="")
    print(f"[verify-alone] {len(names)} checks together: {seconds:.1f} s")
    alone_seconds = 0.0
    for name in names:
        done, more = run(program, folder, ticks, [name])
        alone_seconds += more
        faults += [f"alone: {f}" for f in judge(done, [name])]
        first, second = line_of(together, name), line_of(done, name)
        if first is not None and second is not None and first != second:
            faults.append(f"{name} prints {second!r} alone but {first!r} after the others")
        if faults and done.returncode != 0:
            print(done.stderr, end="", file=sys.stderr)
    print(f"[verify-alone] each alone: {alone_seconds:.1f} s")
    if faults:
        print(together.stderr, end="", file=sys.stderr)
        for fault in faults:
            print(f"[verify-alone] {fault}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
