# Shared steps of the end-to-end scripts: a private home for the program, starting it, finding its
# window and waiting for it to end. Source it with the program's path as $1.

exe=${1:?usage: $0 path/to/korvane}
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null; then
    echo "no X display or xdotool: skipped"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-e2e.XXXXXX")
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
pid=
# Where the program's output goes; a script that runs several programs names one for each.
output=$work/output.log

start_program() {
    "$exe" >"$output" 2>&1 &
    pid=$!
}

# A returning player's preferences: the arrival movie, the sounds and the music off.
quiet_preferences() {
    mkdir -p "$XDG_DATA_HOME/Korvane"
    printf '[Game]\rUseArrivalMovie=0\rPlayedBefore=1\r[Options]\rUseSounds=0\rUseMusic=0\r' \
        >"$XDG_DATA_HOME/Korvane/Korvane.ini"
}

fail() {
    echo "FAILED: $*"
    # What the screen showed when the run failed, beside the other screenshots.
    import -window root "$work/failed.png" 2>/dev/null && echo "--- the screen: $work/failed.png"
    echo "--- program output ($output):"
    cat "$output"
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 1
}

# Window searches stop at depth 1, the top-level windows (no window manager runs under Xvfb):
# each 3D view is a native child window of its own.

# Prints the id of the program's visible window with this title, waiting up to 30 s.
wait_for_window() {
    timeout 30 xdotool search --maxdepth 1 --sync --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -n 1
}

# Prints the id of the program's visible window of this content size, waiting up to $3 seconds (30
# by default).
wait_for_window_sized() {
    local id
    for _ in $(seq $((${3:-30} * 10))); do
        for id in $(xdotool search --maxdepth 1 --onlyvisible --pid "$pid" --name '.' 2>/dev/null); do
            if xdotool getwindowgeometry "$id" 2>/dev/null | grep -q "Geometry: $1x$2\$"; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# Starts the program, skips the splash with a key and waits out the menu's intro. Sets menu and
# bar (the height of the menu bar above the 3D view).
menu=
bar=
start_to_menu() {
    start_program
    to_menu "$1"
}

# The same for a program already started.
to_menu() {
    local splash
    splash=$(wait_for_window_sized 500 375)
    [ -n "$splash" ] || fail "$1: no splash appeared"
    xdotool key --window "$splash" space 2>/dev/null || xdotool key space
    menu=$(wait_for_window_sized 500 '4[0-9][0-9]')
    [ -n "$menu" ] || fail "$1: a key did not skip the splash to the menu"
    sleep 2.5 # the intro: picks act only once it is over
    local height
    height=$(xdotool getwindowgeometry "$menu" | sed -n 's/.*Geometry: 500x\([0-9]*\)$/\1/p')
    bar=$((height - 400))
}

# From the menu, its intro over, to a new main game with Ctrl+N, its window focused. Sets game.
game=
new_game() {
    xdotool windowfocus --sync "$menu" 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+n || fail "$1: could not send ctrl+n"
    game=$(wait_for_window_sized 700 '6[0-9][0-9]') ||
        fail "$1: New Game did not open the 700 x 600 game window"
    xdotool windowfocus --sync "$game" 2>/dev/null || true
}

# Clicks view pixel ($2, $3) of the menu $1 (its menu bar $bar high) until a window of the size
# $4 x $5 shows, for up to a minute, and prints its id: a pick acts only once the menu's intro is
# over, which takes longer on a busy machine.
pick() {
    local end=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$end" ]; do
        xdotool mousemove --window "$1" "$2" $(($3 + bar)) click 1 || fail "could not click"
        wait_for_window_sized "$4" "$5" 5 && return 0
    done
    return 1
}

# How many pixels differ between the grabs $1 and $2 in the work folder, colours within $3 (10 % by
# default) counting as the same.
differing() {
    compare -metric AE -fuzz "${3:-10%}" "$work/$1.png" "$work/$2.png" null: 2>&1 | sed 's/ .*//'
}

screenshot() {
    sleep 0.5 # let the first frame be drawn
    import -window root "$work/$1.png" || fail "screenshot $1 failed"
}

# Waits up to 10 s for the program to end and checks its exit status.
expect_exit() {
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "still running 10 s later"
    wait "$pid"
    local status=$?
    [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
}

finish() {
    echo "$1; screenshots in $work"
    rm -rf "$work/data" "$work/config" "$work/runtime"
    exit 0
}

# The program's visible windows, one "id WxH title" a line.
visible_windows() {
    local id size
    for id in $(xdotool search --maxdepth 1 --onlyvisible --pid "$pid" --name '.' 2>/dev/null); do
        size=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: //p')
        # A window that closed since the search has no size: it is no longer shown.
        [ -n "$size" ] || continue
        printf '%s %s %s\n' "$id" "$size" "$(xdotool getwindowname "$id" 2>/dev/null)"
    done
}

# Fails when the program shows a window whose size does not match the extended regular
# expression: an error box, or a window that should have gone. $2 names the step.
expect_only_windows() {
    local others
    others=$(visible_windows | awk -v re="^($1)\$" '$2 !~ re')
    [ -z "$others" ] || fail "$2: unexpected windows: $others"
}

# Waits up to $2 seconds (30 by default) for the window with this id to be hidden or gone.
wait_window_gone() {
    for _ in $(seq $((${2:-30} * 10))); do
        xdotool search --maxdepth 1 --onlyvisible --pid "$pid" --name '.' 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.1
    done
    return 1
}

# Fails on a sanitizer report in the program's output so far.
expect_clean_output() {
    if grep -q 'ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error' "$work/output.log"; then
        fail "the program reported a problem"
    fi
}
