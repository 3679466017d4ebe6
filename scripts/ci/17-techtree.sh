#!/usr/bin/env bash
# The committed sample technology tree is what its generator writes from the committed rules: a hand edit
# of techtree.json would be undone by the generator's next run. It runs on a copy of the tools folder and
# the rules, so the tree is left as it is.
set -uo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d "${TMPDIR:-/tmp}/techtree.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/assets/extracted_data"
cp -r assets/tools "$work/assets/tools"
cp assets/extracted_data/rules.json "$work/assets/extracted_data/"
python3 "$work/assets/tools/make_techtree.py" >/dev/null || { echo "[TechTree] the generator failed"; exit 1; }
if cmp -s "$work/assets/extracted_data/techtree.json" assets/extracted_data/techtree.json; then
  echo "[TechTree] techtree.json: as the generator writes it"
else
  echo "[TechTree] techtree.json differs from what assets/tools/make_techtree.py writes:"
  diff assets/extracted_data/techtree.json "$work/assets/extracted_data/techtree.json" | head -20
  exit 1
fi
