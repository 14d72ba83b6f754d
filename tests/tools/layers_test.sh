#!/usr/bin/env bash
# The game's folders are layers: each includes only those below it, the engine (src/platform/)
# includes nothing of the game, and the three actors (buildings, character, enemies) never
# include each other; they meet through core's rules and events. The engine's folders are
# layers of their own, and a service's internal/ headers (the ones that expose Bullet, GL or the
# glTF reader) are its own: only its folder and engine/, which assembles the services, include
# them (white-box tests and benchmarks outside src/ may). This test checks the tree, and checks
# that the check itself fails on planted faults in a scratch copy.
source "$(dirname "$0")/check.sh"

# The rank of each folder of src/: a file may include its own folder and any of lower rank.
# The actors share a rank but may not include each other. demo/ holds the engine's demo scenes'
# behaviours, which sit with the program.
declare -A rank=(
  [platform]=0
  [core]=1
  [map]=2
  [buildings]=3 [character]=3 [enemies]=3
  [menu]=4 [hud]=4
  [app]=5 [bot]=5 [game]=5 [demo]=5
)
is_actor() { [ "$1" = buildings ] || [ "$1" = character ] || [ "$1" = enemies ]; }

# The rank of each folder of src/platform/: a file includes its own folder and folders of a
# strictly lower rank only.
declare -A engine_rank=(
  [math]=0 [time]=0 [log]=0
  [settings]=1
  [reflect]=2
  [scene]=3
  [resources]=4
  [app]=5
  [console]=6
  [input]=7 [haptics]=7 [render]=7 [audio]=7
  [physics]=8 [model]=8
  [ui]=9
  [animation]=10
  [replay]=11 [window]=11 [web]=11
  [engine]=12
)

# Includes against the layers that are still to be cut, one "FILE INCLUDE" a line (paths from
# src/). A listed include that is gone fails too, so the list only ever shrinks.
known="$(dirname "$0")/layers_known.txt"

# engine_why FILE TARGET (paths from src/, both in platform/): sets why to the reason FILE may
# not include TARGET, or to nothing when it may.
engine_why() {
  local rel=${1#platform/} target=${2#platform/}
  local from=${rel%%/*} to=${target%%/*}
  why=""
  if [ -z "${engine_rank[$from]+x}" ]; then
    why="src/platform/$from/ has no layer: give it one in tests/tools/layers_test.sh"
  elif [ -z "${engine_rank[$to]+x}" ]; then
    why="src/platform/$to/ has no layer: give it one in tests/tools/layers_test.sh"
  elif [[ "$target" == */internal/* ]] && [ "$from" != "$to" ] && [ "$from" != engine ]; then
    why="internal to src/platform/$to/"
  elif [ "$from" != "$to" ] && [ "${engine_rank[$to]}" -ge "${engine_rank[$from]}" ]; then
    why="platform/$from/ is not above platform/$to/"
  fi
}

# layers SRC KNOWN: prints each include of SRC/* that goes against the table, as
# "FILE: includes INCLUDE (why)"; succeeds when there is none (a KNOWN one is only noted).
layers() {
  local src=$1 list=$2 bad=0 file from target why entry
  local -A listed=() seen=()
  if [ -f "$list" ]; then
    while IFS= read -r entry; do
      [ -n "$entry" ] && [ "${entry:0:1}" != "#" ] && listed[$entry]=1
    done <"$list"
  fi
  while IFS=$'\t' read -r file target; do
    local rel=${file#"$src"/}
    from=${rel%%/*}
    local to=${target%%/*}
    [ "$to" != "$target" ] || continue  # a header beside the file
    [ -d "$src/$to" ] || continue       # a library's header (<glm/...> written with quotes)
    [ "$from" = "$to" ] && [ "$from" != platform ] && continue
    why=""
    if [ "$from" = platform ] && [ "$to" = platform ]; then
      engine_why "$rel" "$target"
    elif [ -z "${rank[$from]+x}" ]; then
      why="src/$from/ has no layer: give it one in tests/tools/layers_test.sh"
    elif [ -z "${rank[$to]+x}" ]; then
      why="src/$to/ has no layer: give it one in tests/tools/layers_test.sh"
    elif [ "$from" = platform ]; then
      why="the engine includes the game"
    elif [ "$to" = platform ] && [[ "$target" == platform/*/internal/* ]]; then
      why="internal to src/${target%/internal/*}/"
    elif [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
      why="$from/ is below $to/"
    elif is_actor "$from" && is_actor "$to"; then
      why="the actors $from/ and $to/ meet through core/, not each other"
    fi
    [ -n "$why" ] || continue
    if [ -n "${listed[$rel $target]+x}" ]; then
      seen[$rel $target]=1
      continue
    fi
    echo "$rel: includes $target ($why)"
    bad=1
  done < <(grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src" --include='*.h' \
    --include='*.cpp' | sed -nE 's/^([^:]*):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1\t\2/p' |
    sort)
  for entry in "${!listed[@]}"; do
    if [ -z "${seen[$entry]+x}" ]; then
      echo "$entry: listed in layers_known.txt but no longer there: take it off the list"
      bad=1
    fi
  done
  return "$bad"
}

check "the tree's includes follow the layers" layers "$repo/src" "$known"

# plant NAME FILE LINE: a scratch copy of src/ with LINE added to FILE; the check must fail on
# it and name the file.
plant() {
  local name=$1 file=$2 line=$3 copy="$scratch/$1"
  mkdir -p "$copy"
  cp -r "$repo/src" "$copy/src"
  mkdir -p "$(dirname "$copy/src/$file")"
  printf '%s\n' "$line" >>"$copy/src/$file"
  local out="$scratch/$name.out" status=0
  layers "$copy/src" "$known" >"$out" || status=1
  check "$name: the check fails" [ "$status" -ne 0 ]
  check "$name: the message names $file" contains "$out" "$file: includes"
}

plant "a circle through core" core/GameLogic.cpp '#include "enemies/WaveSpawner.h"'
plant "the engine including the game" platform/scene/Scene.cpp '#include "core/GameLogic.h"'
plant "one actor including another" enemies/WaveSpawner.cpp '#include "buildings/Turret.h"'
plant "the grid including the HUD" map/MapSetup.cpp '#include "hud/HealthBar.h"'
plant "a folder without a layer" extras/Thing.cpp '#include "core/GameLogic.h"'
plant "a circle in the engine" platform/math/Math.cpp '#include "platform/render/Camera.h"'
plant "a service reaching into another" platform/ui/Text.cpp \
  '#include "platform/physics/internal/PhysicsWorld.h"'
plant "the game reaching into a service" buildings/Turret.cpp \
  '#include "platform/render/internal/GlBackend.h"'
plant "an engine folder without a layer" platform/extras/Thing.cpp '#include "platform/log/Log.h"'

# A known crossing that has been cut must come off the list.
stale="$scratch/stale.txt"
{ [ -f "$known" ] && cat "$known"; echo "core/GameLogic.cpp enemies/WaveSpawner.h"; } >"$stale"
status=0
layers "$repo/src" "$stale" >"$scratch/stale.out" || status=1
check "a cut crossing still listed: the check fails" [ "$status" -ne 0 ]
check "a cut crossing still listed: it is named" contains "$scratch/stale.out" \
  "core/GameLogic.cpp enemies/WaveSpawner.h: listed"

finish
