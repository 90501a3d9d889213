#!/usr/bin/env bash
# Installs the Debian packages that `make fuzz` needs on top of those of
# scripts/install_deps.sh: clang 16 (the default clang 14 does not compile the
# project) and its runtime libraries for the fuzzer and the sanitizers. The
# ordinary build and `make test` do not need them. Does nothing and prints
# nothing when they are all present.
set -euo pipefail

exec bash "$(dirname "$0")/install_deps.sh" clang-16 libclang-rt-16-dev
