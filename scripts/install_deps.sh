#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (or, given
# package names as arguments, those packages instead); does nothing and prints
# nothing when they are all present. Safe to run any number of times.
set -euo pipefail

default_packages=(
  cmake make g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev librapidcheck-dev
  libopenblas-dev
  zlib1g-dev
  qt6-base-dev qt6-svg-dev
  libgl1-mesa-dev libglu1-mesa-dev libqt6opengl6-dev
  ghostscript poppler-utils xvfb xauth
  fonts-dejavu-core fonts-urw-base35
  python3 python3-numpy python3-scipy python3-gemmi python3-vtk9 python3-cctbx python3-pycifrw
)
if [[ $# -gt 0 ]]; then packages=("$@"); else packages=("${default_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
