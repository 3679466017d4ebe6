#!/usr/bin/env bash
# No function of the game's sources over 150 lines and no file over 1 000 (scripts/ci/sizes.py; a function
# kept whole says why on its first line, "// kept whole: <why>"). The check's own planted faults first, so
# a check that finds nothing cannot pass for a tree that holds.
set -euo pipefail
cd "$(dirname "$0")/../.."
python3 scripts/ci/sizes.py --self-test
exec python3 scripts/ci/sizes.py
