#!/usr/bin/env bash
# A first start in an empty home: the opening splash hands over to the main menu by itself, the
# game folder is made, the menu stores the ticked arrival-movie box, and Exit stores both sound
# switches.
set -u
source "$(dirname "$0")/lib.bash"

start_program
splash=$(wait_for_window_sized 500 375)
[ -n "$splash" ] || fail "no 500 x 375 splash appeared"
screenshot splash

# The main menu (500 x 400 with its menu bar above) replaces the splash after 5.5 s.
window=$(wait_for_window_sized 500 4[0-9][0-9])
[ -n "$window" ] || fail "the splash did not hand over to the main menu"
[ "$(xdotool getwindowname "$window")" = "Korvane" ] || fail "the menu is not titled Korvane"
xdotool search --maxdepth 1 --onlyvisible --pid "$pid" --name '.' 2>/dev/null | while read -r id; do
    xdotool getwindowgeometry "$id" | grep -q 'Geometry: 500x375$' && echo "$id"
done | grep -q . && fail "the splash is still showing beside the menu"
sleep 2 # the intro
screenshot main-menu
[ -d "$XDG_DATA_HOME/Korvane" ] || fail "the game folder was not made"
ini="$XDG_DATA_HOME/Korvane/Korvane.ini"
expected=$(printf '[Game]\rUseArrivalMovie=1\r' | od -c)
[ "$(od -c <"$ini" 2>/dev/null)" = "$expected" ] ||
    fail "after the menu opened the preferences file holds: $(od -c <"$ini" 2>&1)"

xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+q || fail "could not send ctrl+q"
expect_exit 0

expected=$(printf '[Game]\rUseArrivalMovie=1\r[Options]\rUseSounds=1\rUseMusic=1\r' | od -c)
actual=$(od -c <"$ini")
[ "$actual" = "$expected" ] || fail "preferences file holds: $(od -c <"$ini")"

finish "started, handed over to the main menu and stored both switches on Exit"
