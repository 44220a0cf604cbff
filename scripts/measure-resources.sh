#!/usr/bin/env bash
# Whole-process CPU and memory of a main game: CPU seconds per second over a 10 s window while the
# game runs (the ship moving and firing), the same over a 10 s window while it is paused, and the
# peak resident memory (VmHWM) at the end. CPU is the process's user plus system time from
# /proc/<pid>/stat, so every thread counts (the GUI thread, the renderer, the sound and movie
# decoders); 1.00 is one core kept busy.
#
#   scripts/measure-resources.sh [path/to/korvane] [seconds]
#
# Needs an X display (run it under xvfb-run -a -s "-screen 0 1280x1024x24") and xdotool. Use a
# release build: sanitizers multiply both figures. Sound and music are off and the arrival movie
# is skipped, so the figures are the game's own.
set -u
exe=${1:-build-rel/Korvane/bin/korvane}
window=${2:-10}
[ -x "$exe" ] || { echo "no program at $exe"; exit 2; }
# The end-to-end scripts' steps: a private home, starting the program, finding its windows.
source "$(dirname "$0")/../tests/e2e/lib.bash" "$exe"
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
quiet_preferences

hz=$(getconf CLK_TCK)
# User plus system time of the whole process, in clock ticks. The name field may hold blanks, so
# the fields are counted from its closing parenthesis.
cpu_ticks() {
    sed 's/.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'
}

# CPU seconds per second over the window, while the given action runs in the background.
cpu_rate() {
    local t0 c0 t1 c1
    t0=$(date +%s.%N)
    c0=$(cpu_ticks)
    "$@" &
    local driver=$!
    sleep "$window"
    c1=$(cpu_ticks)
    t1=$(date +%s.%N)
    kill "$driver" 2>/dev/null
    wait "$driver" 2>/dev/null
    echo "($c1 - $c0) / $hz / ($t1 - $t0)" | bc -l
}

# The player: the ship sweeps left and right, firing a shot every quarter second.
play() {
    while :; do
        for key in Left Right; do
            xdotool keydown "$key"
            for _ in 1 2 3 4 5 6 7 8; do
                xdotool key space
                sleep 0.25
            done
            xdotool keyup "$key"
        done
    done
}

idle() {
    sleep "$window"
}

start_to_menu "start"
new_game "new game"
sleep 2 # the first frames and the start-up of the renderer

playing=$(cpu_rate play)
kill -0 "$pid" 2>/dev/null || fail "the program ended while playing"
xdotool windowfocus --sync "$game" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+p
sleep 1
paused=$(cpu_rate idle)
peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
xdotool key --clearmodifiers ctrl+q
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
pid=

printf 'CPU while playing: %.2f s per s (%.0f%% of one core) over %d s\n' "$playing" \
    "$(echo "$playing * 100" | bc -l)" "$window"
printf 'CPU while paused:  %.2f s per s (%.0f%% of one core) over %d s\n' "$paused" \
    "$(echo "$paused * 100" | bc -l)" "$window"
printf 'peak memory (VmHWM): %d MiB\n' "$((peak / 1024))"
