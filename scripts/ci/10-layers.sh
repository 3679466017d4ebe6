#!/usr/bin/env bash
# Which folders may include which, as scripts/ci/layers.rules says, and no cycle among the folders'
# includes (scripts/ci/layers.py; its --pairs prints the folder-to-folder include counts).
set -euo pipefail
cd "$(dirname "$0")/../.."
exec python3 scripts/ci/layers.py
