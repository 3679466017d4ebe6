#!/usr/bin/env bash
# The committed text tables are what their generator writes: a hand edit of strings.json or hotkeys.json
# that the generator does not carry would be undone by its next run. The generator runs on a copy of
# the tools folder, so the tree is left as it is.
set -uo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d "${TMPDIR:-/tmp}/text-tables.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/assets"
cp -r assets/tools "$work/assets/tools"
python3 "$work/assets/tools/make_text_tables.py" >/dev/null || { echo "[Texts] the generator failed"; exit 1; }
status=0
for table in strings.json hotkeys.json; do
  if cmp -s "$work/assets/extracted_data/$table" "assets/extracted_data/$table"; then
    echo "[Texts] $table: as the generator writes it"
  else
    echo "[Texts] $table differs from what assets/tools/make_text_tables.py writes:"
    diff "assets/extracted_data/$table" "$work/assets/extracted_data/$table" | head -20
    status=1
  fi
done
exit $status
