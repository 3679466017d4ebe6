#!/usr/bin/env python3
"""scripts/ci/layers.py on a small tree: a clean tree passes, and each planted fault is reported.

usage: layers_test.py <project root>; exits non-zero on the first wrong answer.
"""
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

RULES = """skip tests
core
platform on core
sim
sim/units sim/combat
service sim/units/Sight.h
{more}sim/match
a
a/b
app
tool
"""
# sim/match is placed before it exists; tests/ is skipped, its upward include unseen. A case's own rule
# lines go in at {more}, below the services of sim/units.
FILES = {
    "core/Fixed.h": "",
    "platform/Window.cpp": '#include "core/Fixed.h"\n',
    "sim/Registry.h": '#include "core/Fixed.h"\n#include <vector>\n',
    "sim/units/Sight.h": '#include "sim/Registry.h"\n',
    "sim/units/Units.cpp": '#include "sim/units/Units.h"\n#include "sim/Registry.h"\n',
    "sim/combat/Combat.cpp": '#include "sim/units/Sight.h"\n',
    "sim/combat/Hit.h": '#include "core/Fixed.h"\n',
    "a/A.h": '#include "sim/combat/Combat.h"\n',
    "a/b/B.cpp": '#include "a/A.h"\n',
    "app/App.cpp": '#include "a/b/B.h"\n',
    "tool/Tool.cpp": '#include "core/Fixed.h"\n',
    "tests/Test.cpp": '#include "app/App.h"\n#include "stray/Stray.h"\n',
}
CASES = [
    # (name, rule lines added, lines added to files, exit status, lines the output must hold, must not hold)
    ("clean", "", {}, 0, ["every include keeps to"], ["a cycle"]),
    ("upward", "", {"sim/Registry.h": '#include "tool/Tool.h"'}, 1,
     ["sim/Registry.h:3 includes tool/Tool.h: tool is above sim"], ["a cycle"]),
    ("on core alone", "", {"platform/Window.cpp": '#include "sim/Registry.h"'}, 1,
     ["platform/Window.cpp:2 includes sim/Registry.h: platform stands on core alone"], []),
    ("cycle of a subfolder", "", {"a/A.h": '#include "a/b/B.h"'}, 1,
     ["a/A.h:2 includes a/b/B.h: a/b is above a",
      "a cycle among a a/b: a (a/A.h:2) -> a/b (a/b/B.cpp:1) -> a"], []),
    ("sideways", "", {"sim/combat/Combat.cpp": '#include "sim/units/Units.h"'}, 1,
     ["sim/combat/Combat.cpp:2 includes sim/units/Units.h: sim/units is beside sim/combat and "
      "sim/units/Units.h is no service"], []),
    # Two services of one layer may each be allowed and still make a cycle: only the graph sees it.
    ("cycle through services", "service sim/combat/Hit.h\n", {"sim/units/Units.cpp": '#include "sim/combat/Hit.h"'},
     1, ["a cycle among sim/combat sim/units: sim/combat (sim/combat/Combat.cpp:1) -> sim/units "
         "(sim/units/Units.cpp:3) -> sim/combat"], ["includes sim/combat/Hit.h"]),
    ("service above the kernel", "", {"sim/units/Sight.h": '#include "sim/units/Units.h"'}, 1,
     ["sim/units/Sight.h:2 includes sim/units/Units.h: a service includes only core and sim headers"], []),
    ("unplaced folder", "", {"b/Loose.cpp": '#include "core/Fixed.h"'}, 1,
     ["b is placed nowhere in the rules (b/Loose.cpp)"], []),
    ("include of an unplaced folder", "", {"app/App.cpp": '#include "stray/Stray.h"'}, 1,
     ["app/App.cpp:2 includes stray/Stray.h: stray is not placed in the rules"], []),
    ("a folder placed twice", "a\n", {}, 2, ["a is placed twice"], []),
    ("a service of another layer", "service sim/Registry.h\n", {}, 2,
     ["the service sim/Registry.h is not of the layer above it"], []),
    ("a missing service", "service sim/units/Gone.h\n", {}, 1, ["the service sim/units/Gone.h does not exist"], []),
]


def main():
    root = Path(sys.argv[1])
    script = root / "scripts" / "ci" / "layers.py"
    base = Path(tempfile.mkdtemp(prefix="layers-", dir=os.environ.get("TMPDIR")))
    failed = 0
    try:
        for name, rules, added, status, held, not_held in CASES:
            work = base / name.replace(" ", "-")
            for path, text in FILES.items():
                (work / path).parent.mkdir(parents=True, exist_ok=True)
                (work / path).write_text(text)
            for path, line in added.items():
                (work / path).parent.mkdir(parents=True, exist_ok=True)
                with open(work / path, "a") as f:
                    f.write(line + "\n")
            (work / "layers.rules").write_text(RULES.replace("{more}", rules))
            run = subprocess.run([sys.executable, str(script), "--root", str(work), "--rules",
                                  str(work / "layers.rules")], capture_output=True, text=True)
            out = run.stdout + run.stderr
            wrong = [f"exit {run.returncode}, not {status}"] if run.returncode != status else []
            wrong += [f"no line with: {h}" for h in held if h not in out]
            wrong += [f"a line with: {h}" for h in not_held if h in out]
            for w in wrong:
                print(f"[Layers] {name}: {w}")
            if wrong:
                print(out)
            failed += bool(wrong)

        # The pair counts: every folder pair at every depth, the two-way pairs named.
        pairs = subprocess.run([sys.executable, str(script), "--root", str(base / "cycle-of-a-subfolder"), "--rules",
                                str(base / "cycle-of-a-subfolder" / "layers.rules"), "--pairs"],
                               capture_output=True, text=True, check=True).stdout
        rows = {tuple(line.split()[:4]) for line in pairs.splitlines() if " -> " in line}
        want = {("a", "->", "a/b", "1"), ("a/b", "->", "a", "1"), ("sim/combat", "->", "sim/units", "1"),
                ("app", "->", "a/b", "1"), ("platform", "->", "core", "1")}
        wrong = [f"no row {' '.join(w)}" for w in sorted(want - rows)]
        if "1 pairs of folders include each other:" not in pairs or "a <-> a/b  (1 / 1)" not in pairs:
            wrong.append("the pair a <-> a/b is not named alone")
        if any(r[0].startswith("tests") for r in rows):
            wrong.append("a skipped tree counted")
        for w in wrong:
            print(f"[Layers] pairs: {w}")
        failed += bool(wrong)
    finally:
        shutil.rmtree(base)
    print(f"[Layers] {len(CASES) + 1} cases, {failed} wrong")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
