#!/usr/bin/env bash
# Escape skips the splash; once the menu's intro has played, a click on the 3D letter Q quits at
# once with status 0, and the close-out stores both sound switches.
set -u
source "$(dirname "$0")/lib.bash"

start_program
splash=$(wait_for_window_sized 500 375)
[ -n "$splash" ] || fail "no splash appeared"
xdotool key --window "$splash" Escape 2>/dev/null || xdotool key Escape

menu=$(wait_for_window_sized 500 4[0-9][0-9])
[ -n "$menu" ] || fail "Escape did not bring the main menu"
sleep 2.5 # the intro: picks act only once it is over
screenshot main-menu

# The letter Q stands at scene (175, -75, 50), around pixel (438, 268) of the 3D view, which lies
# below the menu bar; its left stroke is at x 427 (the middle is the letter's hole).
bar=$(($(xdotool getwindowgeometry "$menu" | sed -n 's/.*Geometry: 500x\([0-9]*\)$/\1/p') - 400))
xdotool mousemove --window "$menu" 427 $((268 + bar)) click 1 || fail "could not click"
expect_exit 0

ini="$XDG_DATA_HOME/Korvane/Korvane.ini"
expected=$(printf '[Game]\rUseArrivalMovie=1\r[Options]\rUseSounds=1\rUseMusic=1\r' | od -c)
[ "$(od -c <"$ini")" = "$expected" ] || fail "preferences file holds: $(od -c <"$ini")"

finish "the letter Q quit and the close-out stored both switches"
