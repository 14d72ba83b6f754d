#!/usr/bin/env bash
# The browser test (tests/web/browser-test.mjs) waits for the game's state, through the page's
# console or the page itself and always with a bound, never for a fixed time: a fixed wait is
# too short on a slow machine and time thrown away on a fast one. The browser test itself runs
# in scripts/web --test.
source "$(dirname "$0")/check.sh"

web="$repo/tests/web"
# The lines of FILE that wait a fixed time (sleep(...) or setTimeout), comments and the
# definition of sleep aside.
timed() { grep -v -E '^\s*//' "$1" | grep -v -E 'const sleep =' | grep -n -E '\bsleep\(|setTimeout'; }

check "browser-test.mjs waits for no fixed time" [ -z "$(timed "$web/browser-test.mjs")" ]
# The helpers the browser test calls wait for state too; lib.mjs's own polling sleeps between
# looks, inside until(), and nowhere else.
check "lib.mjs sleeps only inside until()'s polling" \
  [ "$(timed "$web/lib.mjs" | wc -l)" -eq 1 ]
check "lib.mjs's one sleep is until()'s poll" bash -c \
  "grep -n -A8 '^export async function until' '$web/lib.mjs' | grep -q 'sleep(50)'"
if command -v node >/dev/null; then
  for f in browser-test.mjs lib.mjs; do
    check "$f reads as JavaScript" node --check "$web/$f"
  done
fi
finish
