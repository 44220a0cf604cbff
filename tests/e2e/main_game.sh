#!/usr/bin/env bash
# The main game, reached from the menu's New Game: its frames keep the play field moving, Pause
# holds the picture still until a second Pause, Return to Main Menu ends the game and brings the
# menu back, and Exit then ends the program cleanly.
set -u
source "$(dirname "$0")/lib.bash"

quiet_preferences
start_to_menu "start"
new_game "new game"
height=$(xdotool getwindowgeometry "$game" | sed -n 's/.*Geometry: 700x\([0-9]*\)$/\1/p')
bar=$((height - 600))
sleep 1.5 # the first frames
screenshot game

# Grabs the 3D view of the game window.
view_shot() {
    import -window "$game" -crop "613x520+44+$((80 + bar))" +repage "$work/$1.png" ||
        fail "could not grab the game window"
}

view_shot run1
sleep 0.5
view_shot run2
[ "$(differing run1 run2 0)" != 0 ] || fail "the play field does not move while the game runs"

xdotool windowfocus --sync "$game" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+p || fail "could not send ctrl+p"
sleep 0.5
view_shot paused1
sleep 1
view_shot paused2
[ "$(differing paused1 paused2 0)" = 0 ] || fail "the play field moves while the game is paused"

xdotool key --clearmodifiers ctrl+p || fail "could not send ctrl+p"
sleep 0.5
view_shot resumed1
sleep 0.5
view_shot resumed2
[ "$(differing resumed1 resumed2 0)" != 0 ] || fail "the game did not go on after the second Pause"

xdotool key --clearmodifiers ctrl+w || fail "could not send ctrl+w"
menu=$(wait_for_window_sized 500 4[0-9][0-9])
[ -n "$menu" ] || fail "Return to Main Menu did not bring the menu back"
sleep 1
xdotool search --maxdepth 1 --onlyvisible --pid "$pid" --name '.' 2>/dev/null | grep -qx "$game" &&
    fail "the game window is still showing beside the menu"
screenshot back-at-menu

xdotool windowfocus --sync "$menu" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+q || fail "could not send ctrl+q"
expect_exit 0
finish "played, paused, resumed and left the main game"
