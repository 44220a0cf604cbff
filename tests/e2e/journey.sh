#!/usr/bin/env bash
# A player's whole session: the splash skipped by a key, the menu's intro, the fighter, the
# arrival movie skipped, a main game played (moving and firing) until the last ship is lost, the
# game-over movie, a name entered for the new high score and shown by the menu's score cube, then
# the invader game played to its end with its best score kept, and Exit. Each step is checked
# against the program's windows and files and leaves a screenshot; any other window (an error
# box) fails the run.
set -u
source "$(dirname "$0")/lib.bash"

folder="$XDG_DATA_HOME/Korvane"
ini="$folder/Korvane.ini"
scores="$folder/HighScores.xml"
# A list of low scores, so that any main-game score that counts reaches it.
mkdir -p "$folder"
{
    printf '<HighScores>'
    for score in 90 80 70 60 50 40 30 20 10 0; do
        printf '<List><Name>Seed</Name><Score>%d</Score><Date>1/1/26</Date></List>' "$score"
    done
    printf '</HighScores>'
} >"$scores"

menu_sizes='500x4[0-9][0-9]'
game_sizes='700x6[0-9][0-9]'
scene_sizes='508x390'

# Holds the arrows in turn and fires about five shots a second until a window of the size pattern
# shows or the time runs out. $3 is "up" when the ship first climbs to the top of its reach.
# Between shots it fails on any window but the game and the one awaited. Sets found to the id of
# the awaited window.
found=
play_until() {
    local until=$1 seconds=$2 climb=${3:-}
    local end=$((SECONDS + seconds))
    if [ "$climb" = up ]; then
        xdotool keydown Up
        sleep 2
        xdotool keyup Up
    fi
    while [ "$SECONDS" -lt "$end" ]; do
        for key in Left Right; do
            xdotool keydown "$key"
            for _ in 1 2 3 4 5 6; do
                xdotool key space
                found=$(visible_windows | awk -v re="^($until)\$" '$2 ~ re { print $1; exit }')
                if [ -n "$found" ]; then
                    xdotool keyup "$key"
                    return 0
                fi
                expect_only_windows "$game_sizes|$until" "while playing"
            done
            xdotool keyup "$key"
        done
        kill -0 "$pid" 2>/dev/null || fail "the program ended during the game"
    done
    return 1
}

# --- start: splash, menu, fighter, arrival movie ---
start_program
splash=$(wait_for_window_sized 500 375)
[ -n "$splash" ] || fail "no splash appeared"
screenshot 01-splash
xdotool key --window "$splash" space 2>/dev/null || xdotool key space
menu=$(wait_for_window_sized 500 4[0-9][0-9])
[ -n "$menu" ] || fail "a key did not skip the splash to the menu"
sleep 2.5 # the intro
screenshot 02-menu
expect_only_windows "$menu_sizes" "menu"
bar=$(($(xdotool getwindowgeometry "$menu" | sed -n 's/.*Geometry: 500x\([0-9]*\)$/\1/p') - 400))

# The fighter rests at scene (-100, -5, 200): pixel (110, 194) of the 3D view.
xdotool mousemove --window "$menu" 110 $((194 + bar)) click 1 || fail "could not click"
movie=$(wait_for_window_sized 500 375)
[ -n "$movie" ] || fail "the fighter did not start the arrival movie"
screenshot 03-arrival-movie
xdotool windowfocus --sync "$movie" 2>/dev/null || true
xdotool key Escape
game=$(wait_for_window_sized 700 '6[0-9][0-9]')
[ -n "$game" ] || fail "no main game window after the movie"
screenshot 04-main-game
expect_only_windows "$game_sizes" "main game"
grep -q $'PlayedBefore=1\r' "$ini" || fail "the first game was not remembered"

# --- the main game to its end ---
xdotool windowfocus --sync "$game" 2>/dev/null || true
play_until "$scene_sizes" 150 up || fail "no game-over movie within 150 s"
import -window root "$work/05-game-over-movie.png" || fail "screenshot failed"
# Keys go to the game window, which has the focus; the scene watches the keyboard.
xdotool key Escape
entry=$(wait_for_window_sized 200 130)
[ -n "$entry" ] || fail "no name entry after the game-over movie"
[ "$(xdotool getwindowname "$entry")" = "New Hero" ] || fail "the name entry has another title"
sleep 1.5 # OK becomes the default button a second after the window opens
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 50 "Tester"
screenshot 06-name-entry
xdotool key Return
menu=$(wait_for_window_sized 500 4[0-9][0-9])
[ -n "$menu" ] || fail "no menu after the name entry"
wait_window_gone "$game" 10 || fail "the game window stayed after the game"
wait_window_gone "$entry" 10 || fail "the name entry stayed"
sleep 2.5 # the intro
expect_only_windows "$menu_sizes" "menu after the main game"
screenshot 07-menu-after-game

# The name went into the list in place of the lowest seed; nine seeds are left.
entries=$(grep -o '<List>' "$scores" | wc -l)
[ "$entries" -eq 10 ] || fail "the list holds $entries entries"
score=$(sed -n 's:.*<Name>Tester</Name><Score>\([0-9]*\)</Score>.*:\1:p' "$scores")
[ -n "$score" ] && [ "$score" -gt 0 ] || fail "the name is not in the list: $(cat "$scores")"
[ "$(grep -o '<Name>Seed</Name>' "$scores" | wc -l)" -eq 9 ] || fail "seeds lost: $(cat "$scores")"
grep -q '<Score>0</Score>' "$scores" && fail "the lowest score was not pushed out"
echo "main game over with $score points"

# The score cube stands right of the fighter: it shows the list.
xdotool mousemove --window "$menu" 248 $((199 + bar)) click 1 || fail "could not click"
list=$(wait_for_window_sized 401 301)
[ -n "$list" ] || fail "the score cube did not show the high scores"
[ "$(xdotool getwindowname "$list")" = "History's Heros" ] || fail "the list has another title"
screenshot 08-high-scores
xdotool mousemove --window "$list" 200 263 click 1 || fail "could not click Close"
wait_window_gone "$list" 10 || fail "Close did not close the list"

# --- the invader game ---
# The invader stands below the fighter: pixel (110, 299) of the view.
xdotool mousemove --window "$menu" 110 $((299 + bar)) click 1 || fail "could not click"
game=$(wait_for_window_sized 700 '6[0-9][0-9]')
[ -n "$game" ] || fail "the invader did not start the invader game"
screenshot 09-invader-game
expect_only_windows "$game_sizes" "invader game"
xdotool windowfocus --sync "$game" 2>/dev/null || true
# A shot fired just as the game-over movie stops ends it, so the menu may come before the movie
# is seen: either ends the game.
play_until "$scene_sizes|$menu_sizes" 200 || fail "no invader game-over movie within 200 s"
import -window root "$work/10-invader-game-over.png" || fail "screenshot failed"
if [ "$(xdotool getwindowgeometry "$found" 2>/dev/null | sed -n 's/.*Geometry: //p')" = 508x390 ]; then
    xdotool key Escape
fi
menu=$(wait_for_window_sized 500 4[0-9][0-9])
[ -n "$menu" ] || fail "no menu after the invader game"
wait_window_gone "$game" 10 || fail "the invader window stayed after the game"
sleep 2.5
expect_only_windows "$menu_sizes" "menu after the invader game"
screenshot 11-menu-after-invaders
best=$(tr '\r' '\n' <"$ini" | sed -n 's/^Invader=\([0-9]*\)$/\1/p')
[ -n "$best" ] && [ "$best" -gt 0 ] || fail "no invader best score kept: $(tr '\r' '\n' <"$ini")"
echo "invader game over with $best points"

# --- Exit ---
xdotool windowfocus --sync "$menu" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+q || fail "could not send ctrl+q"
expect_exit 0
expect_clean_output
settings=$(tr '\r' '\n' <"$ini")
for line in PlayedBefore=1 UseSounds=1 UseMusic=1 "Invader=$best"; do
    grep -qx "$line" <<<"$settings" || fail "Korvane.ini lacks $line: $settings"
done
finish "played both games to their end, entered a high score and quit"
