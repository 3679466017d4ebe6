#!/usr/bin/env python3
"""The scenario checks as the program runs them, judged as verify_runner.py judges its checks, then
"scenario" once more with RSG_SCENARIO_SWEEP=0: one "sweep " line for each of the 32 scenarios of the
disc, none of them unread, all before the check's own "scenario=ok". Both runs get a fresh $TMPDIR,
which must be empty afterwards.

usage: verify_scenarios.py <fieldmarch> <game run folder> <check>...
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verify_runner  # noqa: E402

SCENARIOS = 32


def run(program, folder, names, sweep):
    base = os.environ.get("TMPDIR") or tempfile.gettempdir()
    scratch = tempfile.mkdtemp(prefix="verify-scenarios-", dir=base)
    env = dict(os.environ)
    env["TMPDIR"] = scratch
    env["RSG_VERIFY_ONLY"] = ",".join(names)
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    env["SDL_AUDIODRIVER"] = "dummy"
    env.pop("RSG_SCENARIO_SWEEP", None)
    if sweep is not None:
        env["RSG_SCENARIO_SWEEP"] = sweep
    start = time.monotonic()
    try:
        done = subprocess.run([program, "--verify", "1"], cwd=folder, env=env, capture_output=True, text=True)
        left = os.listdir(scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return done, time.monotonic() - start, left


def sweep_faults(stdout):
    lines = stdout.splitlines()
    end = next((i for i, line in enumerate(lines) if line.startswith("scenario=")), len(lines))
    sweeps = [line for line in lines[:end] if line.startswith("sweep ")]
    faults = []
    if len(sweeps) != SCENARIOS:
        faults.append(f"{len(sweeps)} sweep lines before scenario=, not {SCENARIOS}")
    faults += [f"sweep entry unread: {line}" for line in sweeps if line.endswith(" unread")]
    if any(line.startswith("sweep ") for line in lines[end:]):
        faults.append("a sweep line after scenario=")
    return faults


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    program, folder, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    faults = []
    done, seconds, left = run(program, folder, names, None)
    print(done.stdout, end="")
    print(f"[verify-scenarios] {len(names)} checks: {seconds:.1f} s")
    faults += verify_runner.judge(done, names)
    faults += [f"left in the temporary folder: {name}" for name in left]
    if any(line.startswith("sweep ") for line in done.stdout.splitlines()):
        faults.append("sweep lines without RSG_SCENARIO_SWEEP")
    swept, more, left = run(program, folder, ["scenario"], "0")
    print(swept.stdout, end="")
    print(f"[verify-scenarios] scenario with the sweep: {more:.1f} s")
    faults += [f"sweep run: {f}" for f in verify_runner.judge(swept, ["scenario"]) + sweep_faults(swept.stdout)]
    faults += [f"sweep run left in the temporary folder: {name}" for name in left]
    if faults:
        print(done.stderr + swept.stderr, end="", file=sys.stderr)
        for fault in faults:
            print(f"[verify-scenarios] {fault}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
