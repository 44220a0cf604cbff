#!/usr/bin/env bash
# A first run: a click on the menu's fighter plays the arrival movie (the box is ticked by
# default), which hands over to the main game window; the menu is gone and the run remembers that
# the game has been played.
set -u
source "$(dirname "$0")/lib.bash"

start_program
splash=$(wait_for_window_sized 500 375)
[ -n "$splash" ] || fail "no splash appeared"
xdotool key --window "$splash" space 2>/dev/null || xdotool key space

menu=$(wait_for_window_sized 500 4[0-9][0-9])
[ -n "$menu" ] || fail "Space did not bring the main menu"
sleep 2.5 # the intro
bar=$(($(xdotool getwindowgeometry "$menu" | sed -n 's/.*Geometry: 500x\([0-9]*\)$/\1/p') - 400))
# The fighter rests at scene (-100, -5, 200): pixel (110, 194) of the 3D view.
movie=$(pick "$menu" 110 194 500 375)
[ -n "$movie" ] || fail "no arrival movie"
screenshot arrival-movie
xdotool getwindowgeometry "$menu" 2>/dev/null | grep -q Geometry &&
    xdotool search --maxdepth 1 --onlyvisible --pid "$pid" --name '.' | grep -qx "$menu" &&
    fail "the menu stays visible during the movie"

game=$(wait_for_window_sized '[6-9][0-9][0-9]' '[5-9][0-9][0-9]')
[ -n "$game" ] || fail "no game window after the movie"
screenshot game
xdotool search --maxdepth 1 --onlyvisible --pid "$pid" --name '.' | grep -qx "$menu" &&
    fail "the menu is still showing beside the game"

ini="$XDG_DATA_HOME/Korvane/Korvane.ini"
expected=$(printf '[Game]\rUseArrivalMovie=1\rPlayedBefore=1\r' | od -c)
[ "$(od -c <"$ini")" = "$expected" ] || fail "preferences file holds: $(od -c <"$ini")"

xdotool windowfocus --sync "$game" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+q || fail "could not send ctrl+q"
expect_exit 0
finish "the fighter launched the main game after the arrival movie"
