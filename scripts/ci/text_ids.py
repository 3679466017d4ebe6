#!/usr/bin/env python3
"""The string ids the screens, the in-game dialogs and the editor name in their code, each checked against the
sample string table: an id with no text, or whose text is still its stand-in caption ("Editor 10682"), is a
placeholder a person would read. The ids are those handed to Core::Strings::Get as a number, to the setup
screen's and the lobby's Label, and paired with a control in a caption table ({&s.map.rect, 13511})."""
import json
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
table = json.loads((root / "assets/extracted_data/strings.json").read_text(encoding="utf-8"))
patterns = [
    re.compile(r"Strings::Get\((\d{3,5})\)"),
    re.compile(r"\bLabel\(r, [^,()]+, [^,()]+, [^,()]+, (\d{3,5}), \d\)"),
    re.compile(r"\{&s\.\w+\.rect, (\d{3,5})\}"),
]
named = {}
for folder in ("screens", "dialogs", "editor"):
    for path in sorted((root / folder).rglob("*.cpp")):
        text = path.read_text(encoding="utf-8")
        for pattern in patterns:
            for m in pattern.finditer(text):
                named.setdefault(m.group(1), f"{path.relative_to(root)}:{text.count(chr(10), 0, m.start()) + 1}")
faults = []
for sid, where in sorted(named.items(), key=lambda kv: int(kv[0])):
    text = table.get(sid)
    if text is None:
        faults.append(f"{where}: string {sid} has no text")
    elif re.fullmatch(r"[A-Za-z][A-Za-z ]* " + sid, text):
        faults.append(f"{where}: string {sid} reads its stand-in \"{text}\"")
for f in faults:
    print("[Text] " + f)
print(f"[Text] {len(named)} string ids named in the screens, dialogs and editor, {len(faults)} without wording")
sys.exit(1 if faults else 0)
