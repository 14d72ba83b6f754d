#!/usr/bin/env bash
# The game's folders are layers: each includes only those below it, the engine (src/platform/)
# includes nothing of the game, and the three actors (buildings, character, enemies) never
# include each other; they meet through core's rules and events. This test checks the tree,
# and checks that the check itself fails on a planted circle in a scratch copy.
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

# Includes from an actor to another that are still to be cut, one "FILE INCLUDE" a line (paths
# from src/). A listed include that is gone fails too, so the list only ever shrinks.
known="$(dirname "$0")/layers_known.txt"

# layers SRC KNOWN: prints each include of SRC/* that goes against the table, as
# "FILE: includes INCLUDE (why)"; succeeds when there is none (a KNOWN one is only noted).
layers() {
  local src=$1 list=$2 bad=0 file from target why seen=""
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -n 's/^[^:]*:[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"$line")
    [ -n "$target" ] || continue
    local rel=${file#"$src"/}
    from=${rel%%/*}
    local to=${target%%/*}
    [ "$to" != "$target" ] || continue  # a header beside the file
    [ -d "$src/$to" ] || continue       # a library's header (<glm/...> written with quotes)
    [ "$from" = "$to" ] && continue
    why=""
    if [ -z "${rank[$from]+x}" ]; then
      why="src/$from/ has no layer: give it one in tests/tools/layers_test.sh"
    elif [ -z "${rank[$to]+x}" ]; then
      why="src/$to/ has no layer: give it one in tests/tools/layers_test.sh"
    elif [ "$from" = platform ]; then
      why="the engine includes the game"
    elif [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
      why="$from/ is below $to/"
    elif is_actor "$from" && is_actor "$to"; then
      why="the actors $from/ and $to/ meet through core/, not each other"
    fi
    [ -n "$why" ] || continue
    if [ -f "$list" ] && grep -qxF -- "$rel $target" "$list"; then
      seen+="$rel $target"$'\n'
      continue
    fi
    echo "$rel: includes $target ($why)"
    bad=1
  done < <(grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src" --include='*.h' --include='*.cpp' | sort)
  if [ -f "$list" ]; then
    while IFS= read -r entry; do
      [ -n "$entry" ] && [ "${entry:0:1}" != "#" ] || continue
      if ! grep -qxF -- "$entry" <<<"$seen"; then
        echo "$entry: listed in layers_known.txt but no longer there: take it off the list"
        bad=1
      fi
    done <"$list"
  fi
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

# A known crossing that has been cut must come off the list.
stale="$scratch/stale.txt"
{ [ -f "$known" ] && cat "$known"; echo "core/GameLogic.cpp enemies/WaveSpawner.h"; } >"$stale"
status=0
layers "$repo/src" "$stale" >"$scratch/stale.out" || status=1
check "a cut crossing still listed: the check fails" [ "$status" -ne 0 ]
check "a cut crossing still listed: it is named" contains "$scratch/stale.out" \
  "core/GameLogic.cpp enemies/WaveSpawner.h: listed"

finish
