#!/usr/bin/env bash
# Installs the Debian packages that `make fuzz` needs on top of those of
# scripts/install_deps.sh: clang 16 (the default clang 14 does not compile the
# project) and its runtime libraries for the fuzzer and the sanitizers. The
# ordinary build and `make test` do not need them. Does nothing and prints
# nothing when they are all present.
set -euo pipefail

packages=(clang-16 libclang-rt-16-dev)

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
