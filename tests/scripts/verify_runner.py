#!/usr/bin/env python3
"""The built program's verification run of some checks, from the game folder, judged by its lines.

usage: verify_runner.py <fieldmarch> <game run folder> <ticks> <check>...

RSG_VERIFY_ONLY names the checks. Each must print exactly one line "<name>=ok", alone or followed by
figures (" key=value"), and the run must end with status 0. "entities" prints figures and never ok: its
verdict is the status alone, and when it is among the checks the program runs twice and the two
"entities=" lines (entity count, ticks, hash) must be equal. "turning" also prints its figures line; "objectart" must find every object's art on the disc (none_on_cd=0). No window and no sound are opened.
"""
import os
import subprocess
import sys
import time


def run(program, folder, ticks, names):
    env = dict(os.environ)
    env["RSG_VERIFY_ONLY"] = ",".join(names)
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    env["SDL_AUDIODRIVER"] = "dummy"
    start = time.monotonic()
    done = subprocess.run([program, "--verify", str(ticks)], cwd=folder, env=env, capture_output=True, text=True)
    return done, time.monotonic() - start


def judge(done, names):
    faults = []
    lines = done.stdout.splitlines()
    for name in names:
        mine = [line for line in lines if line.startswith(name + "=")]
        if len(mine) != 1:
            faults.append(f"{name}: {len(mine)} result lines")
            continue
        if name == "entities":
            continue
        if name == "turning" and not any(line.startswith("turning-figures ") for line in lines):
            faults.append("turning: no turning-figures line")
        if name == "objectart" and " none_on_cd=0 " not in mine[0] + " ":
            faults.append(f"objectart: an object's art is missing from the sample disc: {mine[0]}")
        verdict = mine[0][len(name) + 1:]
        if verdict != "ok" and not verdict.startswith("ok "):
            faults.append(f"{name}: {mine[0]}")
    if done.returncode != 0:
        faults.append(f"status {done.returncode}")
    return faults


def main():
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    program, folder, ticks, names = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
    done, seconds = run(program, folder, ticks, names)
    faults = judge(done, names)
    print(done.stdout, end="")
    print(f"[verify-runner] {len(names)} checks, --verify {ticks}: {seconds:.1f} s")
    if "entities" in names:
        again, more = run(program, folder, ticks, names)
        first = [line for line in done.stdout.splitlines() if line.startswith("entities=")]
        second = [line for line in again.stdout.splitlines() if line.startswith("entities=")]
        if first != second:
            faults.append(f"entities differs between two runs: {first} and {second}")
        faults += [f"second run: {f}" for f in judge(again, names)]
        print(f"[verify-runner] the second run: {more:.1f} s")
    if faults:
        print(done.stderr, end="", file=sys.stderr)
        for fault in faults:
            print(f"[verify-runner] {fault}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
