#!/usr/bin/env bash
# Draws the pictures of the windowed programs' pages in docs/: each program's
# test DocsPicture shows its window as a user first meets it and writes it,
# headless through the GUI kit's test driver (Qt's offscreen platform), to
# docs/pictures/<program>.png. px_studio draws its view through OpenGL: its
# test runs under a virtual X server (xvfb-run) where there is one. Run from
# the repository root after a build (`make docs-pictures` builds first):
#     bash scripts/generate_docs_pictures.sh [build folder]
# The pictures come out alike on every run, so that drawing them again leaves
# the committed ones as they are where nothing changed: the windows that show
# the clock show a fixed date and time, and the tests work in folders of
# /tmp named without their process number (the name a picture shows). Those
# names are the same for every run on the machine, so one run at a time goes
# (a lock in /tmp); the others wait for it. The fonts are those of
# scripts/docs_pictures_fonts.conf, which stands in for the machine's font
# configuration, so that every machine the set-up script prepared draws the
# same pictures.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
pictures=$(pwd)/docs/pictures
mkdir -p "$pictures"

exec 9>/tmp/tlvr_docs_pictures.lock
flock 9
export TMPDIR=/tmp
FONTCONFIG_FILE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/docs_pictures_fonts.conf
export FONTCONFIG_FILE

# The test program of each windowed program, in the build folder.
test_programs=(
  engine/windowed/engine_windowed_tests
  editor/editor_tests
  vantor/vantor_tests
  vantor-2006/vantor2006_tests
  viewer/viewer_tests
  tools/gkelvra/gkelvra_tests
  tools/gnorlen/gnorlen_tests
  tools/gorvex/gorvex_tests
  tools/gquellin/gquellin_tests
  tools/quorin/quorin_tests
  tools/sorvan/sorvan_window_tests
  tools/symmetry_calculator/symmetry_calculator_window_tests
  tools/tpx/tpx_tests
  tools/trindle/trindle_tests
)

for program in "${test_programs[@]}"; do
  path=$build/$program
  if [[ ! -x $path ]]; then
    echo "$path is not built: build the tests first" >&2
    exit 1
  fi
  run=(env TLVR_DOCS_PICTURES="$pictures" QT_QPA_PLATFORM=offscreen "$path" --gtest_filter='*.DocsPicture')
  if [[ $program == viewer/* ]] && command -v xvfb-run >/dev/null; then
    run=(xvfb-run -a -s "-screen 0 1024x768x24" "${run[@]}" )
  fi
  (cd "$(dirname "$path")" && "${run[@]}" >/dev/null) || { echo "$program: its DocsPicture test failed" >&2; exit 1; }
done
echo "The pictures are in docs/pictures/:" && ls "$pictures"
