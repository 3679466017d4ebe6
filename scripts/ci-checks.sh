#!/usr/bin/env bash
# The checks CI runs after the tests: every scripts/ci/*.sh in the order of their names. Each prints
# what it checks and exits non-zero on a failure; all run, and the first failure fails the whole.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
status=0
for check in scripts/ci/*.sh; do
  [ -e "$check" ] || continue
  start=$(date +%s)
  echo "[CI] $(basename "$check")"
  if ! fm_step "$(basename "$check" .sh)" bash "$check"; then echo "[CI] $(basename "$check") FAILED"; status=1; fi
  echo "[CI] $(basename "$check") took $(( $(date +%s) - start )) s"
done
exit $status
