#!/usr/bin/env bash
# Installs, from Debian's packages only, whatever the build and the tests need and this machine lacks.
# Quiet when everything is present.
set -euo pipefail

packages=(
  cmake ninja-build pkg-config g++ clang lld ccache libclang-rt-14-dev
  libsdl2-dev libgl1 libegl1 libegl-mesa0 libgl1-mesa-dri libfreetype-dev nlohmann-json3-dev libstb-dev zlib1g-dev libmpg123-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  ffmpeg python3 universal-ctags
  fonts-dejavu-core
)

# One query for all of them: a query per package costs every start of the game a second or more.
installed=" $( (dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>/dev/null || true) |
              awk '$1 == "ii" { printf "%s ", $2 }') "
missing=()
for p in "${packages[@]}"; do
  [[ $installed == *" $p "* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "[Install] missing packages (${missing[*]}) and neither root nor sudo to install them" >&2
  exit 1
fi

echo "[Install] installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
