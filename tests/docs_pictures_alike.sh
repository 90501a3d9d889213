#!/usr/bin/env bash
# The pictures of the pages come out the same whatever the font settings of
# the machine and its user: scripts/generate_docs_pictures.sh draws them
# twice, in two scratch folders, once with no font settings of the user's and
# once with a user's font configuration that changes the hinting, the
# antialiasing and the families asked for as sans-serif and monospace; every
# picture must be the same file both times.
#     bash tests/docs_pictures_alike.sh <source folder> <build folder>
set -euo pipefail

source=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/plain/home" "$work/changed/home/.config/fontconfig"
cat >"$work/changed/home/.config/fontconfig/fonts.conf" <<'CONF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="font">
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
  </match>
  <alias binding="strong"><family>sans-serif</family><prefer><family>Nimbus Sans</family></prefer></alias>
  <alias binding="strong"><family>Sans Serif</family><prefer><family>Nimbus Sans</family></prefer></alias>
  <alias binding="strong"><family>monospace</family><prefer><family>Nimbus Mono PS</family></prefer></alias>
</fontconfig>
CONF

for run in plain changed; do
  (cd "$work/$run" &&
    HOME="$work/$run/home" XDG_CONFIG_HOME="$work/$run/home/.config" XDG_CACHE_HOME="$work/$run/cache" \
      bash "$source/scripts/generate_docs_pictures.sh" "$build" >/dev/null)
done

status=0
shopt -s nullglob
drawn=("$work"/plain/docs/pictures/*.png)
if [[ ${#drawn[@]} -eq 0 ]]; then
  echo "no picture was drawn" >&2
  exit 1
fi
for picture in "${drawn[@]}"; do
  name=$(basename "$picture")
  if ! cmp -s "$picture" "$work/changed/docs/pictures/$name"; then
    echo "$name differs under the user's font settings" >&2
    status=1
  fi
done
changed=("$work"/changed/docs/pictures/*.png)
if [[ ${#changed[@]} -ne ${#drawn[@]} ]]; then
  echo "${#drawn[@]} pictures drawn without the user's font settings, ${#changed[@]} with them" >&2
  status=1
fi
[[ $status -eq 0 ]] && echo "${#drawn[@]} pictures, the same under both font settings"
exit $status
