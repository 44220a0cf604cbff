#!/usr/bin/env bash
# Ctrl+Q (Game > Exit) quits at once, even while the opening splash is still up, with status 0.
set -u
source "$(dirname "$0")/lib.bash"

start_program
window=$(wait_for_window '^Korvane$')
[ -n "$window" ] || fail "no window titled Korvane appeared"
screenshot started

xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+q || fail "could not send ctrl+q"
expect_exit 0

finish "quit with status 0"
