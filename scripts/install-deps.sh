#!/usr/bin/env bash
# Installs the Debian packages Lithova needs to build, test and run, when they are missing.
# Used by `make run`, `make test` and CI alike, so the three never drift apart.
# With every package present it does nothing: no apt-get, no network, no root needed.
# Every name must be a real package (dpkg-query never reports a virtual one as installed).
set -euo pipefail

packages=(
  build-essential cmake ninja-build
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-ibase
  firebird3.0-server-core firebird3.0-server firebird3.0-utils firebird-dev libfbclient2
  libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
