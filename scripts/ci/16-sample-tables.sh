#!/usr/bin/env bash
# The committed sample tables and map scripts are what their generators write: a hand edit that a
# generator does not carry would be undone by its next run. The seven generators run, in the order
# assets/extracted_data/README.md gives, on a copy of the tracked assets, so the tree is left as it is.
set -uo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d "${TMPDIR:-/tmp}/sample-tables.XXXXXX")
trap 'rm -rf "$work"' EXIT
git ls-files -z assets | tar --null -cf - -T - | tar -xf - -C "$work" || { echo "[Tables] the copy failed"; exit 1; }
for generator in make_rules make_techtree make_sample_data make_map_scripts make_text_tables make_connections \
                 make_ai_table; do
  python3 "$work/assets/tools/$generator.py" >/dev/null || { echo "[Tables] $generator.py failed"; exit 1; }
done
status=0
while IFS= read -r -d '' file; do
  if ! cmp -s "$file" "$work/$file"; then
    echo "[Tables] $file differs from what its generator writes:"
    diff "$file" "$work/$file" | head -20
    status=1
  fi
done < <(git ls-files -z assets)
[ $status -eq 0 ] && echo "[Tables] every sample table and map script is as its generator writes it"
exit $status
