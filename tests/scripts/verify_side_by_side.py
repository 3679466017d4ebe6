#!/usr/bin/env python3
"""Two verification runs of the same checks at once on this machine, each judged as verify_runner.py
judges one; both must pass, and the temporary folder they were given must be empty afterwards.

usage: verify_side_by_side.py <fieldmarch> <game run folder> <ticks> <check>...

The two runs share one fresh $TMPDIR, so a check that wrote a fixed name there, or left a file behind,
is caught; they share the machine's ports, so a check that bound a fixed one is caught too.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verify_runner  # noqa: E402


def main():
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    program, folder, ticks, names = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
    base = os.environ.get("TMPDIR") or tempfile.gettempdir()
    shared = tempfile.mkdtemp(prefix="verify-side-by-side-", dir=base)
    env = dict(os.environ)
    env["TMPDIR"] = shared
    env["RSG_VERIFY_ONLY"] = ",".join(names)
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    env["SDL_AUDIODRIVER"] = "dummy"
    results = [None, None]

    def one(k):
        start = time.monotonic()
        done = subprocess.run([program, "--verify", str(ticks)], cwd=folder, env=env, capture_output=True, text=True)
        results[k] = (done, time.monotonic() - start)

    try:
        threads = [threading.Thread(target=one, args=(k,)) for k in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        faults = []
        for k, (done, seconds) in enumerate(results):
            print(done.stdout, end="")
            print(f"[verify-side-by-side] run {k + 1}: {len(names)} checks, {seconds:.1f} s")
            run_faults = verify_runner.judge(done, names)
            if run_faults:
                print(done.stderr, end="", file=sys.stderr)
            faults += [f"run {k + 1}: {f}" for f in run_faults]
        left = sorted(os.listdir(shared))
        if left:
            faults.append(f"left in the temporary folder: {', '.join(left)}")
    finally:
        shutil.rmtree(shared, ignore_errors=True)
    for fault in faults:
        print(f"[verify-side-by-side] {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
