#!/usr/bin/env bash
# Breaks the game's code one line at a time and asks the verification check that guards the line whether
# it noticed: every mutation of the list is applied alone in a scratch copy of this tree, the release build
# is made there and the named check runs by itself. A check that still passes has let its rule break.
#
#   scripts/mutate.sh [-j WORKERS] [-o NAME[,NAME...]] [-k] [LIST]
#
#   LIST   the mutation list (default scripts/mutations.txt beside this script)
#   -j     scratch copies working side by side (default 1); each builds with -j of its share of 8 cores
#   -o     only the mutations of these names (the list's first column)
#   -k     keep the scratch copies (their folder is printed)
#
# The list: one mutation a line, five fields split by tabs; blank lines and lines starting with #
# are skipped.
#   name    check    file    find    replace
# `find` is the exact text of one line of the file, leading blanks aside (the line is matched whole), or
# `re:` and a Python regular expression that must match exactly one line (its first match on that line
# is replaced). `replace` stands in its place (`re:` replacements may use \1). `check` is the row the
# suite runs (RSG_VERIFY_ONLY), `name` a short key of the mutation.
#
# Each result is one line: caught (the check failed or hung), missed (it passed), or unusable (the text
# was not found once, the mutant did not build, or the check failed before any mutation). The table at
# the end repeats them; the status is 0 when every usable mutation was caught, 1 otherwise.
# Developers' tool: CI does not run it. Scratch copies go under $TMPDIR (default /tmp).
set -u -o pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
list="$here/mutations.txt"
workers=1
only=""
keep=0
while getopts "j:o:k" opt; do
    case "$opt" in
        j) workers="$OPTARG" ;;
        o) only="$OPTARG" ;;
        k) keep=1 ;;
        *) sed -n '2,24p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] && list="$1"
[ -f "$list" ] || { echo "[Mutate] no list at $list" >&2; exit 2; }
case "$workers" in ''|*[!0-9]*|0) echo "[Mutate] -j takes a number of at least 1" >&2; exit 2 ;; esac

scratch="$(mktemp -d "${TMPDIR:-/tmp}/fm-mutate.XXXXXX")"
cleanup() { [ "$keep" = 1 ] && echo "[Mutate] scratch kept in $scratch" || rm -rf "$scratch"; }
trap cleanup EXIT

# The mutations chosen, numbered, one file each so that the workers can share them out.
python3 - "$list" "$only" "$scratch/plan" <<'EOF' || exit 2
import os, sys
path, only, out = sys.argv[1], sys.argv[2], sys.argv[3]
wanted = set(w for w in only.split(',') if w)
os.makedirs(out)
n = 0
names = set()
for number, line in enumerate(open(path, encoding='utf-8'), 1):
    line = line.rstrip('\n')
    if not line.strip() or line.lstrip().startswith('#'):
        continue
    fields = line.split('\t')
    if len(fields) != 5:
        sys.exit(f"[Mutate] {path}:{number}: five tab-separated fields wanted, found {len(fields)}")
    if fields[0] in names:
        sys.exit(f"[Mutate] {path}:{number}: the name {fields[0]} is used twice")
    names.add(fields[0])
    if wanted and fields[0] not in wanted:
        continue
    with open(os.path.join(out, f"{n:04d}"), 'w', encoding='utf-8') as f:
        f.write('\t'.join(fields))
    n += 1
if n == 0:
    sys.exit("[Mutate] no mutation chosen")
EOF
total=$(ls "$scratch/plan" | wc -l)
[ "$workers" -gt "$total" ] && workers=$total
cores=$(( 8 / workers )); [ "$cores" -lt 1 ] && cores=1
echo "[Mutate] $total mutations, $workers scratch copies, -j $cores each, under $scratch"

export CCACHE_BASEDIR="$scratch" CCACHE_NOHASHDIR=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0

# Applies one mutation to the copy at $1 from the plan file $2; status 0 applied, 1 not found once.
apply() {
    python3 - "$1" "$2" <<'EOF'
import re, sys
copy, plan = sys.argv[1], sys.argv[2]
name, check, file, find, replace = open(plan, encoding='utf-8').read().split('\t')
path = f"{copy}/{file}"
try:
    lines = open(path, encoding='utf-8').read().split('\n')
except OSError:
    sys.exit(1)
if find.startswith('re:'):
    pattern = re.compile(find[3:])
    hits = [i for i, l in enumerate(lines) if pattern.search(l)]
    if len(hits) != 1:
        sys.exit(1)
    lines[hits[0]] = pattern.sub(replace, lines[hits[0]], count=1)
else:
    hits = [i for i, l in enumerate(lines) if l.strip() == find.strip()]
    if len(hits) != 1:
        sys.exit(1)
    i = hits[0]
    lines[i] = lines[i][:len(lines[i]) - len(lines[i].lstrip())] + replace.strip()
open(path, 'w', encoding='utf-8').write('\n'.join(lines))
EOF
}

build() {
    nice -n 5 cmake --build "$1/build/release" -j "$cores" --target fieldmarch sample_data >"$2" 2>&1
}

# Runs check $2 alone in the copy at $1; prints passed, failed or hung.
run_check() {
    local out status
    out="$(cd "$1/build/release/game/run" && RSG_VERIFY_ONLY="$2" timeout 600 ../../app/fieldmarch --verify 3000 2>&1)"
    status=$?
    printf '%s\n' "$out" | grep -v '^\[' | tail -n 3 >"$3"
    case $status in
        0) echo passed ;;
        124) echo hung ;;
        *) echo failed ;;
    esac
}

worker() {
    local w=$1 copy="$scratch/w$1" results="$scratch/results.$1"
    mkdir -p "$copy"
    (cd "$root" && git ls-files -z --cached --exclude-standard | xargs -0 cp --parents -t "$copy" 2>/dev/null)
    if ! cmake -S "$copy" -B "$copy/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
        -DCMAKE_C_COMPILER=gcc -DFM_TESTS=OFF -DFM_UNITY_LIBS=ON >"$copy/configure.log" 2>&1 ||
        ! build "$copy" "$copy/first-build.log"; then
        echo "[Mutate] worker $w: the unmutated copy did not build (see $copy)" >&2
        return 1
    fi
    # This worker's share of the plan, and each of its checks run once on the unmutated build.
    declare -A baseline=()
    local i=0 plan mine=()
    for plan in "$scratch"/plan/*; do
        [ $((i % workers)) -eq $((w - 1)) ] && mine+=("$plan")
        i=$((i + 1))
    done
    local name check file find replace verdict detail
    for plan in "${mine[@]}"; do
        IFS=$'\t' read -r name check file find replace <"$plan"
        [ -n "${baseline[$check]:-}" ] || baseline[$check]="$(run_check "$copy" "$check" "$copy/baseline.$check")"
    done
    for plan in "${mine[@]}"; do
        IFS=$'\t' read -r name check file find replace <"$plan"
        cp "$copy/$file" "$copy/$file.kept" 2>/dev/null
        if [ "${baseline[$check]}" != passed ]; then
            verdict=unusable; detail="the check does not pass unmutated"
        elif ! apply "$copy" "$plan"; then
            verdict=unusable; detail="the line was not found once in $file"
        elif ! build "$copy" "$copy/build.$name.log"; then
            verdict=unusable; detail="the mutant did not build"
        else
            case "$(run_check "$copy" "$check" "$copy/out.$name")" in
                passed) verdict=missed; detail="$(tail -n 1 "$copy/out.$name")" ;;
                hung) verdict=caught; detail="the check hung" ;;
                *) verdict=caught; detail="$(grep -v '=ok' "$copy/out.$name" | tail -n 1)" ;;
            esac
        fi
        # Put back with a fresh time: the kept copy is older than the mutant's objects.
        [ -f "$copy/$file.kept" ] && mv "$copy/$file.kept" "$copy/$file" && touch "$copy/$file"
        printf '%-22s %-16s %-8s %s\n' "$name" "$check" "$verdict" "$detail" | tee -a "$results"
    done
}

start=$(date +%s)
for w in $(seq 1 "$workers"); do worker "$w" & done
wait
took=$(( $(date +%s) - start ))

echo
echo "| mutation | check | file | result |"
echo "|---|---|---|---|"
caught=0; missed=0; unusable=0
while IFS= read -r line; do
    name=$(awk '{print $1}' <<<"$line"); check=$(awk '{print $2}' <<<"$line"); verdict=$(awk '{print $3}' <<<"$line")
    file=$(cut -f3 "$(grep -l "^$name	" "$scratch"/plan/*)")
    echo "| $name | $check | $file | $verdict |"
    case $verdict in caught) caught=$((caught + 1)) ;; missed) missed=$((missed + 1)) ;; *) unusable=$((unusable + 1)) ;; esac
done < <(cat "$scratch"/results.* 2>/dev/null | sort)
echo
echo "[Mutate] $caught caught, $missed missed, $unusable unusable of $total in ${took} s"
[ "$missed" -eq 0 ] && [ "$unusable" -eq 0 ]
