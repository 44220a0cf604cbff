#!/usr/bin/env bash
# A first start in an empty home: the opening splash hands over to the main menu, the game folder
# is made, and Exit stores both sound switches in a new preferences file.
set -u
source "$(dirname "$0")/lib.bash"

start_program
splash=$(wait_for_window '^Korvane$')
[ -n "$splash" ] || fail "no window appeared"

# The main menu (800 x 600 with its menu bar above) replaces the splash.
window=$(wait_for_window_sized 800 6[0-9][0-9])
[ -n "$window" ] || fail "the splash did not hand over to the main menu"
screenshot main-menu
[ -d "$XDG_DATA_HOME/Korvane" ] || fail "the game folder was not made"
[ -e "$XDG_DATA_HOME/Korvane/Korvane.ini" ] && fail "preferences written before anything changed"

xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+q || fail "could not send ctrl+q"
expect_exit 0

ini="$XDG_DATA_HOME/Korvane/Korvane.ini"
[ -f "$ini" ] || fail "Exit wrote no preferences file"
expected=$(printf '[Options]\rUseSounds=1\rUseMusic=1\r' | od -c)
actual=$(od -c <"$ini")
[ "$actual" = "$expected" ] || fail "preferences file holds: $(od -c <"$ini")"

finish "started, handed over to the main menu and stored both switches on Exit"
