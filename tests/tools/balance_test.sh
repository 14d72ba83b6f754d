#!/usr/bin/env bash
# scripts/balance refuses a seed count that is not a whole number from 1 up, with a message and
# exit code 2, before it runs any game; a good count plays every map and mode and prints the table.
source "$(dirname "$0")/check.sh"

games="$scratch/games"
bin="$scratch/nightfall"
# The program as the balance report sees it: every bot run survives three nights.
stand_in "$bin" "echo run >>'$games'
case \" \$* \" in *' --autoplay '*)
  echo 'autoplay: scene Map_0 mode 0 control 0 seed 1 nights 3 kills 12 spent 40 placed 2 seconds 300 died' ;;
esac"

for seeds in abc 0 -3 1.5 07x ' '; do
  rm -f "$games"
  status=0
  NIGHTFALL_BIN="$bin" "$repo/scripts/balance" "$seeds" >"$scratch/out" 2>"$scratch/err" || status=$?
  check "balance \"$seeds\": exit code 2 (was $status)" [ "$status" -eq 2 ]
  check "balance \"$seeds\": the message names the argument" contains "$scratch/err" "\"$seeds\""
  check "balance \"$seeds\": no traceback" lacks "$scratch/err" Traceback
  check "balance \"$seeds\": no game was played" [ ! -e "$games" ]
done

status=0
NIGHTFALL_BIN="$bin" NIGHTFALL_BALANCE_JOBS=4 "$repo/scripts/balance" 1 >"$scratch/out" \
  2>"$scratch/err" || status=$?
check "balance 1: exit code 0 (was $status)" [ "$status" -eq 0 ]
check "balance 1: a row for the last map" contains "$scratch/out" "| Map_4 | 3 (3-3), 12 kills |"
finish
