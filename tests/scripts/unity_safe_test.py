#!/usr/bin/env python3
"""scripts/unity-safe.py on a small tree: which files it keeps out of a unity build, plain and strict.

usage: unity_safe_test.py <ctags> <project root>; exits non-zero on the first wrong answer.
"""
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HEADER = ("namespace ECS { int Range(int v); }\nnamespace Core { int Clamp(int v); }\n"
          "namespace FixA { struct World {}; }\nnamespace FixB { struct World {}; }\n"
          "namespace ECS::Components { int TileOf(int v); }\n")
FILES = {
    # Two files with the same helper of one namespace: redefined when pasted together.
    "a.cpp": "namespace ECS::Combat { namespace { int Abs(int v) { return v; } } }\n",
    "b.cpp": "namespace ECS::Combat { namespace { int Abs(int v) { return -v; } } }\n",
    # The same name in nested namespaces: the inner one would hide the outer one from what follows.
    "c.cpp": "namespace ECS { namespace { int Near(int) { return 0; } } }\n",
    "d.cpp": "namespace ECS::Units { namespace { int Near(long) { return 1; } } }\n",
    # A helper named as a header's function of an enclosing namespace: calls could reach either.
    "e.cpp": "namespace ECS::Combat { namespace { int Range(long v) { return int(v); } } }\n",
    # A helper of the header's own namespace and name: an overload that calls could reach.
    "h.cpp": "namespace ECS { namespace { int Range(long v) { return int(v) + 1; } } }\n",
    # The definition of what the header declares, and a file with nothing in common: both may join.
    "k.cpp": "namespace ECS { int Range(int v) { return v; } }\n",
    "g.cpp": "namespace Core { namespace { int Twice(int v) { return 2 * v; } } }\n",
    # A scoped enum's values are named through their enum: no clash with the header's Core::Clamp.
    "p.cpp": "namespace Core { namespace { enum class Tint : unsigned char { Clamp, Twice }; } }\n",
    # An unscoped enum's values stand in its namespace: Range below the header's ECS::Range.
    "q.cpp": "namespace ECS::Units { enum Shade { Range }; }\n",
    # Two files opening two namespaces that hold one name: pasted together, World means either.
    "r.cpp": "using namespace FixA;\nnamespace { int WorldA() { return sizeof(World); } }\n",
    "s.cpp": "using namespace FixB;\nnamespace { int WorldB() { return sizeof(World); } }\n",
    # A directive inside a namespace reaches the files pasted after it there: TileOf(1) in t.cpp could
    # call u.cpp's helper, and u.cpp's calls the header's function.
    "t.cpp": "namespace Verify {\nusing namespace ECS::Components;\nint Tile() { return TileOf(1); }\n}\n",
    "u.cpp": "namespace Verify { namespace { int TileOf(long v) { return int(v); } } }\n",
    # Two using-declarations of one name that bring in different things.
    "v.cpp": "namespace Verify {\nnamespace {\nusing ECS::Events::Kind;\n}\n}\n",
    "w.cpp": "namespace Verify {\nnamespace {\nusing ECS::Timeline::Kind;\n}\n}\n",
    # The same through a header whose function opens the other namespace: pasted after x.cpp, its World
    # means either.
    "x.cpp": "using namespace FixB;\nnamespace { int WorldX() { return sizeof(World); } }\n",
    "y.cpp": '#include "z.h"\nnamespace { int WorldY() { return WorldOfA(); } }\n',
    # The same type alias by the same line names one type twice, which may be pasted; another line may not.
    "m.cpp": "namespace { using Tally = unsigned; }\nnamespace { Tally CountM() { return 1; } }\n",
    "n.cpp": "namespace { using Tally = unsigned; }\nnamespace { Tally CountN() { return 2; } }\n",
    "o.cpp": "namespace { using Tally = long; }\nnamespace { Tally CountO() { return 3; } }\n",
    # Two headers hold one name, the second in a namespace within the first's: pasted after bb.cpp, the
    # call in ba.cpp reaches the inner Name(long), which it never saw.
    "ba.cpp": '#include "core/Outer.h"\nnamespace FixC::Inner { int CallA() { return Name(1); } }\n',
    "bb.cpp": '#include "core/Inner.h"\nnamespace FixC::Inner { int CallB() { return Name(2L); } }\n',
}
LOCAL_HEADERS = {"z.h": "inline int WorldOfA() {\n    using namespace FixA;\n    return sizeof(World);\n}\n",
                 "core/Outer.h": "namespace FixC { int Name(int v); }\n",
                 "core/Inner.h": "namespace FixC::Inner { int Name(long v); }\n"}
CASES = [
    # (mode, files the answer must hold, files it must not hold); of a clashing pair either may go.
    ("plain", ["o.cpp"], ["c.cpp", "d.cpp", "e.cpp", "g.cpp", "p.cpp", "m.cpp", "n.cpp"]),
    ("strict", ["e.cpp", "h.cpp", "q.cpp"], ["k.cpp", "g.cpp", "p.cpp"]),
]
# In batches of at most three: (mode, the files alone, pairs that may not share a batch).
BATCH_CASES = [
    ("plain", [], [("a.cpp", "b.cpp"), ("r.cpp", "s.cpp"), ("x.cpp", "y.cpp"), ("m.cpp", "o.cpp"), ("n.cpp", "o.cpp")]),
    ("strict", ["e.cpp", "h.cpp", "q.cpp"],
     [("a.cpp", "b.cpp"), ("r.cpp", "s.cpp"), ("c.cpp", "d.cpp"), ("x.cpp", "y.cpp"), ("t.cpp", "u.cpp"),
      ("v.cpp", "w.cpp"), ("ba.cpp", "bb.cpp")]),
]


def batch_faults(root, ctags, work, listing, mode, alone, apart):
    args = [sys.executable, str(root / "scripts" / "unity-safe.py"), ctags, str(work), str(listing)]
    out = subprocess.run(args + ([mode] if mode == "strict" else []) + ["batch=3"], check=True,
                         capture_output=True, text=True).stdout
    batch_of = {}
    wrong = []
    for line in out.splitlines():
        parts = line.split(" ")
        name = Path(parts[1]).name
        if name in batch_of:
            wrong.append(f"{name} answered twice")
        batch_of[name] = parts[2] if len(parts) > 2 else None
    wrong += [f"{f} not answered" for f in FILES if f not in batch_of]
    wrong += [f"{f} in a batch" for f in alone if batch_of.get(f)]
    wrong += [f"{f} alone" for f in FILES if f not in alone and f in batch_of and not batch_of[f]]
    wrong += [f"{a} and {b} in one batch" for a, b in apart if batch_of.get(a) and batch_of.get(a) == batch_of.get(b)]
    sizes = {}
    for b in batch_of.values():
        if b:
            sizes[b] = sizes.get(b, 0) + 1
    wrong += [f"batch {b} of {n} files" for b, n in sizes.items() if n > 3]
    return wrong


def even_faults(root, ctags, work):
    """Files that clash with nothing, in batches of at most three: as few batches as that allows, their
    sizes evened out (seven make three, two and two; first-fit alone made three, three and one). A
    program given a size of its own (batch:lib=2) takes it instead; another program's size stays."""
    folder = work / "even"
    folder.mkdir()
    listing = folder / "list.txt"
    wrong = []
    for count, want, own in ((7, [2, 2, 3], []), (6, [3, 3], []), (4, [2, 2], []), (1, [1], []),
                             (7, [1, 2, 2, 2], ["batch:lib=2"]), (6, [3, 3], ["batch:other=2"]),
                             (6, [6], ["batch:lib=0"])):
        names = [folder / f"n{count}_{i}.cpp" for i in range(count)]
        for i, name in enumerate(names):
            name.write_text(f"namespace {{ int Only{count}_{i}() {{ return {i}; }} }}\n")
        listing.write_text("".join(f"lib {name}\n" for name in names))
        args = [sys.executable, str(root / "scripts" / "unity-safe.py"), ctags, str(work), str(listing),
                "strict", "batch=3", *own]
        out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
        sizes = {}
        for line in out.splitlines():
            parts = line.split(" ")
            sizes[parts[2] if len(parts) > 2 else line] = sizes.get(parts[2] if len(parts) > 2 else line, 0) + 1
        if sorted(sizes.values()) != want:
            wrong.append(f"{count} files {' '.join(own)} in batches of {sorted(sizes.values())}, not {want}")
        for name in names:
            name.unlink()
    return wrong


def main():
    ctags, root = sys.argv[1], Path(sys.argv[2])
    work = Path(tempfile.mkdtemp(prefix="unity-safe-", dir=os.environ.get("TMPDIR")))
    failed = 0
    try:
        (work / "core").mkdir()
        (work / "core" / "Header.h").write_text(HEADER)
        for name, text in {**FILES, **LOCAL_HEADERS}.items():
            (work / name).write_text(text)
        listing = work / "list.txt"
        listing.write_text("".join(f"lib {work / name}\n" for name in FILES))
        for mode, held, not_held in CASES:
            args = [sys.executable, str(root / "scripts" / "unity-safe.py"), ctags, str(work), str(listing)]
            out = subprocess.run(args + ([mode] if mode == "strict" else []), check=True,
                                 capture_output=True, text=True).stdout
            apart = {Path(line.split(" ", 1)[1]).name for line in out.splitlines() if line.strip()}
            wrong = [f"{f} not kept apart" for f in held if f not in apart]
            wrong += [f"{f} kept apart" for f in not_held if f in apart]
            if len(apart & {"a.cpp", "b.cpp"}) != 1:
                wrong.append(f"of a.cpp and b.cpp, {sorted(apart & {'a.cpp', 'b.cpp'})} kept apart")
            if len(apart & {"r.cpp", "s.cpp"}) != 1:
                wrong.append(f"of r.cpp and s.cpp, {sorted(apart & {'r.cpp', 's.cpp'})} kept apart")
            if not apart & {"x.cpp", "y.cpp"}:
                wrong.append("neither x.cpp nor y.cpp kept apart")
            for pair in ({"c.cpp", "d.cpp"}, {"t.cpp", "u.cpp"}, {"v.cpp", "w.cpp"}, {"ba.cpp", "bb.cpp"}):
                kept = len(apart & pair)
                if mode == "strict" and kept != 1:
                    wrong.append(f"of {' and '.join(sorted(pair))}, {kept} kept apart")
            for w in wrong:
                print(f"[UnitySafe] {mode}: {w}")
            failed += len(wrong)
        for mode, alone, apart in BATCH_CASES:
            wrong = batch_faults(root, ctags, work, listing, mode, alone, apart)
            for w in wrong:
                print(f"[UnitySafe] {mode} batches: {w}")
            failed += len(wrong)
        wrong = even_faults(root, ctags, work)
        for w in wrong:
            print(f"[UnitySafe] even batches: {w}")
        failed += len(wrong)
    finally:
        shutil.rmtree(work)
    print(f"[UnitySafe] {len(CASES) + len(BATCH_CASES) + 1} cases, {failed} wrong")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
