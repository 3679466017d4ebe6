#!/usr/bin/env bash
# Which folders may include which, as scripts/ci/layers.rules says.
set -euo pipefail
cd "$(dirname "$0")/../.."
rules=scripts/ci/layers.rules
# Every quoted include of the sources, as file:line:text, read against the rules in one pass.
find . -path ./build -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | sort |
  xargs grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' |
  awk -v rules="$rules" '
    BEGIN {
      while ((getline line < rules) > 0) {
        sub(/#.*/, "", line)
        if (line ~ /^[[:space:]]*$/) continue
        if (line !~ /^[^:[:space:]]+:[[:space:]]+no[[:space:]]/) { print "[Layers] " rules ": cannot read the rule: " line; bad = 1; continue }
        folder = line; sub(/:.*/, "", folder)
        body = line; sub(/^[^:]*:[[:space:]]+no[[:space:]]+/, "", body)
        n = split(body, words, /[[:space:]]+/)
        but = 0
        for (i = 1; i <= n; ++i) {
          if (words[i] == "") continue
          if (words[i] == "but") { but = 1; continue }
          if (but) allowed[folder, words[i]] = 1
          else barred[folder] = barred[folder] " " words[i]
        }
        known[folder] = 1
      }
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      number = rest; sub(/:.*/, "", number)
      header = rest; sub(/^[^"]*"/, "", header); sub(/".*/, "", header)
      folder = file; if (folder ~ /\//) sub(/\/[^\/]*$/, "", folder); else folder = "."
      if (!(folder in known)) next
      own = header; sub(/\/[^\/]*$/, "", own)
      if (own == folder) next
      n = split(barred[folder], bars, " ")
      for (i = 1; i <= n; ++i)
        if ((index(header, bars[i] "/") == 1 || header == bars[i]) && !((folder, header) in allowed)) {
          print "[Layers] " file ":" number " includes " header ", but " folder " may not include " bars[i]
          bad = 1
        }
    }
    END {
      if (!bad) print "[Layers] every include keeps to " rules
      exit bad
    }'
