# What the script tests share: a scratch folder removed at the end, and checks that count what
# failed. Sourced by tests/tools/*_test.sh; the test's exit code is the count of failed checks.

set -uo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/nightfall-script-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

# check WHAT COMMAND...: passes when COMMAND succeeds.
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"
  else
    echo "FAIL $what"
    failures=$((failures + 1))
  fi
}

# contains FILE TEXT: FILE holds TEXT (a fixed string).
contains() { grep -q -F -- "$2" "$1"; }

# lacks FILE TEXT: FILE does not hold TEXT.
lacks() { ! grep -q -F -- "$2" "$1"; }

# A copy of the named scripts of the repository in a scratch tree ROOT/scripts/, so that a test
# can put stand-ins beside them for the stages it does not mean to run.
copy_scripts() {
  local root=$1
  shift
  mkdir -p "$root/scripts"
  for s in "$@"; do cp "$repo/scripts/$s" "$root/scripts/$s"; done
}

# stand_in PATH BODY: an executable shell script at PATH running BODY.
stand_in() {
  mkdir -p "$(dirname "$1")"
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$1"
  chmod +x "$1"
}

finish() {
  [ "$failures" -eq 0 ] && echo "passed" || echo "$failures checks failed"
  exit "$failures"
}

# ended PID: the process has ended (gone, or a zombie no one has collected yet), waiting for it
# at most ten seconds: a signal takes a moment to land.
ended() {
  local state
  for _ in $(seq 200); do
    [ -r "/proc/$1/stat" ] || return 0
    state=$(sed 's/^.*) \(.\).*/\1/' "/proc/$1/stat" 2>/dev/null) || return 0
    [ "$state" = Z ] && return 0
    sleep 0.05
  done
  return 1
}
