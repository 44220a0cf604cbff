#!/usr/bin/env bash
# The menu's help and about windows as a player opens them: Help > How to Play from the menu bar
# shows the help with its spinning enemies and closes with its Close button; the letter A of the
# 3D menu shows the about box, whose Close button ends it; the menu stays the only window after
# each, and Exit quits cleanly.
set -u
source "$(dirname "$0")/lib.bash"

menu_sizes='500x4[0-9][0-9]'
start_to_menu "start"

# --- Help > How to Play, from the menu bar ---
xdotool mousemove --window "$menu" 120 9 click 1 || fail "could not click Help"
sleep 0.5
popup=$(visible_windows | awk -v menu="$menu" '$1 != menu { print $1; exit }')
[ -n "$popup" ] || fail "the Help menu did not drop down"
screenshot 01-help-menu
# The first item is How to Play.
xdotool mousemove --window "$popup" 60 11 click 1 || fail "could not click How to Play"
help=$(wait_for_window_sized 739 490)
[ -n "$help" ] || fail "How to Play did not open the help"
[ "$(xdotool getwindowname "$help")" = "Korvane Help" ] || fail "the help has another title"
sleep 1
import -window "$help" "$work/help-1.png" || fail "could not grab the help"
sleep 0.5
import -window "$help" "$work/help-2.png" || fail "could not grab the help"
[ "$(differing help-1 help-2)" != 0 ] || fail "the help's enemies stand still"
screenshot 02-help
expect_only_windows "$menu_sizes|739x490" "help open"
xdotool mousemove --window "$help" 364 468 click 1 || fail "could not click Close"
wait_window_gone "$help" 10 || fail "Close did not close the help"
expect_only_windows "$menu_sizes" "after the help"

# --- the letter A of the 3D menu: the about box ---
# The letters stand at scene X 175 and Z 50, A at Y 25, two letters above Q (pixel 438, 268 of the
# view); its left leg is at about pixel (428, 175).
xdotool mousemove --window "$menu" 428 $((175 + bar)) click 1 || fail "could not click"
about=$(wait_for_window_sized 502 306)
[ -n "$about" ] || fail "the letter A did not open the about box"
[ "$(xdotool getwindowname "$about")" = "About Korvane" ] || fail "the about box has another title"
screenshot 03-about
expect_only_windows "$menu_sizes|502x306" "about box open"
xdotool mousemove --window "$about" 251 280 click 1 || fail "could not click Close"
wait_window_gone "$about" 10 || fail "Close did not close the about box"
expect_only_windows "$menu_sizes" "after the about box"

xdotool windowfocus --sync "$menu" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+q || fail "could not send ctrl+q"
expect_exit 0
expect_clean_output
finish "opened and closed the help and the about box"
