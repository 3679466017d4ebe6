#!/usr/bin/env bash
# The simulation and the map generator read tables only through the world's own (ECS::Data): no read of
# the process-wide tables, by getter or by global, in sim/, mapgen/, ai/ or scenario/. The start takes the
# current tables once, through Core::Tables::Current, in sim/world/Simulation.cpp alone.
set -euo pipefail
cd "$(dirname "$0")/../.."
reads='ConfigManager::Get\(\)|Rules::(Get|Unit|Tech|Civ|EffectById|TechLabel|Shared)\(|Media::(g_[a-z_]+|DeltasOf|FrameSoundsOf|SoundOf|PlayableSound|Copy)\b'
found=$(grep -rnE "$reads" sim mapgen ai scenario --include='*.h' --include='*.cpp' || true)
door=$(grep -rnE 'Tables::(Current|Copy)\(' sim mapgen ai scenario --include='*.h' --include='*.cpp' | grep -v '^sim/world/Simulation.cpp:' | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)
# Nor do they include the loaders' headers, which hold those getters.
loaders=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"core/(ConfigManager|Rules|Media)\.h"' sim mapgen ai scenario --include='*.h' --include='*.cpp' || true)
if [ -n "$found$door$loaders" ]; then
  printf '%s\n' "$found" "$door" | sed '/^$/d; s/^/[Tables] a read of the process-wide tables: /'
  printf '%s\n' "$loaders" | sed '/^$/d; s/^/[Tables] an include of a loader of the process-wide tables: /'
  exit 1
fi
echo "[Tables] sim/, mapgen/, ai/ and scenario/ read tables only through the world's data"
