#!/usr/bin/env bash
# scripts/fuzz replays every seed of a target once, whole and with no time limit, before it
# fuzzes new inputs for the time asked, and counts only those new inputs' executions; a seed
# that fails the replay is a finding; --trim replaces the committed corpus with the part of it
# that adds coverage. The fuzzing targets here are stand-ins that behave as libFuzzer does, and
# every target the script lists has its build line, dictionary and corpus in the repository.
source "$(dirname "$0")/check.sh"

root="$scratch/repo"
copy_scripts "$root" fuzz
stand_in "$root/scripts/setup" 'exit 0'
bin="$scratch/bin"
stand_in "$bin/cmake" 'exit 0'
build="$root/build/fuzz"
calls="$scratch/calls"
# libFuzzer as far as the script sees it: "#N INITED" once the N inputs of the corpus folder
# (and the empty one it tries first) have run; with -runs=0 it stops there, else 100 more run.
# A seed holding "crash" crashes it; -merge=1 keeps the first two seeds of the second folder.
stand_in "$build/fuzz_console" 'echo "$*" >>"'"$calls"'"
folders=() runs=-1 merge=0 prefix=./
for a in "$@"; do
  case "$a" in
    -runs=*) runs=${a#-runs=} ;;
    -merge=1) merge=1 ;;
    -artifact_prefix=*) prefix=${a#-artifact_prefix=} ;;
    -*) ;;
    *) folders+=("$a") ;;
  esac
done
if [ "$merge" = 1 ]; then
  for f in $(ls "${folders[1]}" | sort | head -n 2); do cp "${folders[1]}/$f" "${folders[0]}/"; done
  exit 0
fi
n=$(ls "${folders[0]}" | wc -l)
if grep -q -l crash "${folders[0]}"/* 2>/dev/null; then
  echo "==7==ERROR: AddressSanitizer: heap-use-after-free"
  echo crash >"${prefix}crash-1"
  exit 1
fi
echo "#$((n + 1))	INITED cov: 40 ft: 50 corp: $n/1Kb exec/s: 0 rss: 30Mb"
if [ "$runs" = 0 ]; then
  echo "stat::number_of_executed_units: $((n + 1))"
  exit 0
fi
echo "#$((n + 101))	DONE   cov: 41 ft: 52 corp: $((n + 1))/1Kb exec/s: 100 rss: 31Mb"
echo "stat::number_of_executed_units: $((n + 101))"'

# seeds WORD...: the committed corpus of the console target, one seed a word.
seeds() {
  rm -rf "$root/fuzz/corpus/console"
  mkdir -p "$root/fuzz/corpus/console"
  for w in "$@"; do echo "$w" >"$root/fuzz/corpus/console/$w"; done
  touch "$root/fuzz/console.dict"
}

# fuzz ARGS...: scripts/fuzz with the stand-ins; sets status.
fuzz() {
  rm -f "$calls"
  status=0
  PATH="$bin:$PATH" NIGHTFALL_FUZZ_BUILD="$build" "$root/scripts/fuzz" "$@" >"$scratch/out" \
    2>&1 || status=$?
}

seeds help time step
fuzz 7 console
check "a clean run passes (exit $status)" [ "$status" -eq 0 ]
check "two runs of the target: the replay, then the fuzzing" [ "$(wc -l <"$calls")" -eq 2 ]
replay=$(sed -n 1p "$calls") fuzzing=$(sed -n 2p "$calls")
check "the replay runs each seed once" contains <(echo "$replay") "-runs=0"
check "the replay has no time limit" lacks <(echo "$replay") "-max_total_time"
check "the replay cuts no seed short" lacks <(echo "$replay") "-max_len"
check "the fuzzing has a time limit" contains <(echo "$fuzzing") "-max_total_time="
check "the fuzzing has the target's length cap and dictionary" \
  contains <(echo "$fuzzing") "-dict=fuzz/console.dict -max_len=512"
limit=$(echo "$fuzzing" | sed -n 's/.*-max_total_time=\([0-9]*\).*/\1/p')
check "the fuzzing runs for the time asked at least (limit $limit)" [ "${limit:-0}" -ge 7 ]
check "the seeds replayed are told" contains "$scratch/out" "3 seeds replayed"
check "only the new inputs count as executions" contains "$scratch/out" " 100 new executions in 7 s"
check "the committed corpus stays as it was" [ "$(ls "$root/fuzz/corpus/console" | wc -l)" -eq 3 ]

seeds help crash time
fuzz 7 console
check "a seed that crashes fails the run (exit $status)" [ "$status" -eq 1 ]
check "it is told as a failed replay" contains "$scratch/out" "a seed FAILED the replay"
check "its input is kept" [ -s "$build/findings/console/crash-1" ]
check "no fuzzing after a failed replay" [ "$(wc -l <"$calls")" -eq 1 ]

seeds help time step
fuzz 0 console
check "0 seconds replays the seeds alone (exit $status)" [ "$status" -eq 0 ]
check "0 seconds: one run" [ "$(wc -l <"$calls")" -eq 1 ]

fuzz --trim console
check "--trim passes (exit $status)" [ "$status" -eq 0 ]
check "--trim merges the corpus into a fresh folder" \
  contains "$calls" "-merge=1 -timeout=10 -rss_limit_mb=2048 $build/trim/console fuzz/corpus/console"
check "--trim leaves the seeds that add coverage" \
  [ "$(ls "$root/fuzz/corpus/console" | sort | tr '\n' ' ')" = "help step " ]

fuzz 7 no_such_target
check "an unknown target is refused (exit $status)" [ "$status" -eq 2 ]
check "the refusal names it" contains "$scratch/out" '"no_such_target"'

# The repository's own list: each target builds, and has a dictionary and a corpus.
"$repo/scripts/fuzz" --list >"$scratch/targets"
check "the list has targets" [ -s "$scratch/targets" ]
while read -r name max_len; do
  check "$name: a length cap" [ "${max_len:-0}" -gt 0 ]
  check "$name: built by CMakeLists.txt" grep -q "nightfall_fuzz_target($name " "$repo/CMakeLists.txt"
  check "$name: a dictionary" [ -f "$repo/fuzz/$name.dict" ]
  check "$name: seeds" [ -n "$(ls -A "$repo/fuzz/corpus/$name" 2>/dev/null)" ]
done <"$scratch/targets"
finish
