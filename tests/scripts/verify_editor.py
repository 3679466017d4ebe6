#!/usr/bin/env python3
"""The editor check as the program runs it, judged as verify_runner.py judges its checks, and more: the
totals line of the round trip before "editor=ok", no "[editor] also:" line (a sub-check's fault behind an
earlier one), and nothing left in the fresh $TMPDIR the run was given.

usage: verify_editor.py <fieldmarch> <game run folder>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verify_runner  # noqa: E402

TOTALS = "[editor] 32 scenarios written back byte-identical inflated; "


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, folder = sys.argv[1], sys.argv[2]
    base = os.environ.get("TMPDIR") or tempfile.gettempdir()
    scratch = tempfile.mkdtemp(prefix="verify-editor-", dir=base)
    env = dict(os.environ)
    env["TMPDIR"] = scratch
    env["RSG_VERIFY_ONLY"] = "editor"
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    env["SDL_AUDIODRIVER"] = "dummy"
    start = time.monotonic()
    try:
        done = subprocess.run([program, "--verify", "1"], cwd=folder, env=env, capture_output=True, text=True)
        left = os.listdir(scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(done.stdout, end="")
    print(f"[verify-editor] editor: {time.monotonic() - start:.1f} s")
    faults = verify_runner.judge(done, ["editor"])
    lines = done.stdout.splitlines()
    end = next((i for i, line in enumerate(lines) if line.startswith("editor=")), len(lines))
    if not any(line.startswith(TOTALS) for line in lines[:end]):
        faults.append("no totals line before editor=")
    faults += [f"a fault behind the first: {line}" for line in done.stderr.splitlines() if line.startswith("[editor] also:")]
    faults += [f"left in the temporary folder: {name}" for name in left]
    if faults:
        print(done.stderr, end="", file=sys.stderr)
        for fault in faults:
            print(f"[verify-editor] {fault}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
