#!/usr/bin/env bash
# Remakes the menu's picture of every map (assets/Resources/Images/Maps/Map_N.png) from the map
# itself: the game runs offscreen on each map with a console script that waits for the first
# day's light, switches the camera's follow off, lifts the camera to an overview of the yard and
# its surroundings, hides the interface and takes a screenshot at the card's size.
#
#   tools/map_pictures.sh [MAP ...]     (default: every Map_N scene in assets/scenes)
#
# Uses the release build (build/release/nightfall, built with the release preset when it is
# missing; NIGHTFALL_BIN names another). The pictures are committed; the game never runs this.
set -euo pipefail
cd "$(dirname "$0")/.."

WIDTH=480
HEIGHT=270
OUT=assets/Resources/Images/Maps
BIN=${NIGHTFALL_BIN:-build/release/nightfall}

if [ ! -x "$BIN" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j 5 --target nightfall
fi

# Where the overview camera stands for each map (x y z) and how it looks (pitch yaw): high
# over the south edge of the yard, the yard and the props round it filling the picture.
view_of() {
  case "$1" in
    Map_0) echo "0 15 -11 50 0" ;;
    Map_1) echo "0 16 -10 50 0" ;;
    Map_2) echo "0 15 -12 50 0" ;;
    Map_3) echo "0 14 -11 50 0" ;;
    Map_4) echo "0 19 -14 50 0" ;;
    *) echo "0 16 -12 50 0" ;;
  esac
}

if [ $# -gt 0 ]; then
  maps=("$@")
else
  maps=()
  for f in assets/scenes/Map_*.json; do
    maps+=("$(basename "$f" .json)")
  done
fi

mkdir -p "$OUT"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for map in "${maps[@]}"; do
  read -r x y z pitch yaw <<<"$(view_of "$map")"
  script="$work/$map.txt"
  cat >"$script" <<EOF
scene $map
wait 2
set #MainCamera:CameraMovement.enabled false
set #MainCamera:Transform.localPosition [$x, $y, $z]
set #MainCamera:Transform.rotation [$pitch, $yaw, 0]
set UI:Canvas.enabled false
step 3
screenshot $work/$map.png
quit
EOF
  SDL_VIDEODRIVER=offscreen DISPLAY='' "$BIN" --data-dir "$work/data" --script "$script" \
    --strict --fixed-dt 0.02 --seed 5 --window "${WIDTH}x${HEIGHT}" >"$work/$map.log" 2>&1 || {
    cat "$work/$map.log" >&2
    echo "tools/map_pictures.sh: $map failed" >&2
    exit 1
  }
  mv "$work/$map.png" "$OUT/$map.png"
  echo "tools/map_pictures.sh: wrote $OUT/$map.png"
done
