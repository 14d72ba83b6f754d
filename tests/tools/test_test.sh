#!/usr/bin/env bash
# scripts/test ends the background soak when a later stage fails or the script is interrupted,
# the program the soak plays included, and still passes or fails on the soak's verdict. Every
# stage is a stand-in here (cmake, ctest, setup, soak, web, fuzz), so only the script's own
# order and clean-up are under test.
source "$(dirname "$0")/check.sh"

root="$scratch/repo"
copy_scripts "$root" test
mkdir -p "$root/build/debug"
stand_in "$root/scripts/setup" 'exit 0'
stand_in "$root/scripts/web" 'exit 0'
stand_in "$root/scripts/fuzz" 'exit 0'
# The soak: "play" starts a long program (its process and the program's are written down) and
# waits for it; "pass" and "fail" end at once.
stand_in "$root/scripts/soak" 'case "$FAKE_SOAK" in
  play) echo $$ >"$FAKE_PIDS/soak"; sleep 600 & echo $! >"$FAKE_PIDS/program"; wait ;;
  pass) echo "soak: passed, 2 minutes" ;;
  *) echo "soak: FAILED: a leak"; exit 1 ;;
esac'
bin="$scratch/bin"
stand_in "$bin/ctest" 'exit 0'
# The Clang build: once the soak plays, it fails ("fail") or interrupts the script ("term").
stand_in "$bin/cmake" 'case " $* " in *" --build --preset clang "*)
  if [ "$FAKE_SOAK" = play ]; then
    for _ in $(seq 200); do [ -s "$FAKE_PIDS/program" ] && break; sleep 0.05; done
  fi
  case "$FAKE_CLANG" in fail) exit 1 ;; term) kill -TERM "$PPID" ;; esac ;;
esac
exit 0'

# run SOAK CLANG: scripts/test with those stand-ins; sets status.
run() {
  export FAKE_PIDS="$scratch/pids-$1-$2"
  rm -rf "$FAKE_PIDS"
  mkdir -p "$FAKE_PIDS"
  status=0
  FAKE_SOAK=$1 FAKE_CLANG=$2 PATH="$bin:$PATH" NIGHTFALL_FUZZ_SECONDS=0 \
    "$root/scripts/test" >"$scratch/out" 2>&1 || status=$?
}

# clean_up: ends what a failed case left playing.
clean_up() {
  for f in "$FAKE_PIDS"/*; do [ -s "$f" ] && kill "$(cat "$f")" 2>/dev/null; done
  return 0
}

for clang in fail term; do
  run play "$clang"
  check "clang build $clang: scripts/test fails (exit $status)" [ "$status" -ne 0 ]
  check "clang build $clang: the soak had started" [ -s "$FAKE_PIDS/program" ]
  check "clang build $clang: the soak has ended" ended "$(cat "$FAKE_PIDS/soak" 2>/dev/null || echo 0)"
  check "clang build $clang: the program it played has ended" \
    ended "$(cat "$FAKE_PIDS/program" 2>/dev/null || echo 0)"
  clean_up
done

run pass ok
check "a soak that passes: scripts/test passes (exit $status)" [ "$status" -eq 0 ]
check "a soak that passes: its last line is shown" contains "$scratch/out" "soak: passed"
run fail ok
check "a soak that fails: scripts/test fails (exit $status)" [ "$status" -eq 1 ]
check "a soak that fails: its log is shown" contains "$scratch/out" "soak: FAILED: a leak"
finish
