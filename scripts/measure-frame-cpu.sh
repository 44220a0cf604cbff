#!/usr/bin/env bash
# CPU per presented frame of the whole process: Korvane beside two peer games, Critical Mass and
# Chromium B.S.U., one after the other in one run on an X server of the script's own (Xvfb), with
# Mesa's llvmpipe held to one thread. Read the ratios: the absolute figures move with the
# machine's load.
#
#   scripts/measure-frame-cpu.sh KORVANE_EXE [SECONDS] [menu]
#
# Korvane plays the main game for SECONDS (30 by default), or with "menu" leaves its main menu
# running with nobody at it; each peer is then played for as long. Frames are counted at each
# buffer swap, and CPU read from the process's own clock (every thread, user and system), by a
# small library preloaded into each program: scripts/frame-counter.c, built into the scratch
# folder. A peer that is not installed is skipped (apt-get install criticalmass chromium-bsu).
# Sound is off in every program. Use a release build: ./run.sh builds one into build/.
#
# Prints one line per program, "NAME fps=F cpu_ms_per_frame=C" with NAME korvane, criticalmass or
# chromium-bsu, then the folder holding a screenshot of each taken near the end of its time: look
# at them, since a figure means something only for a program that was in play.
set -u
usage="usage: $0 KORVANE_EXE [SECONDS] [menu]"
[ $# -ge 1 ] && [ $# -le 3 ] || { echo "$usage"; exit 2; }
secs=${2:-30}
mode=${3:-game}
[[ $secs =~ ^[1-9][0-9]*$ ]] && [[ $mode == game || $mode == menu ]] || { echo "$usage"; exit 2; }
[ -x "$1" ] || { echo "no program at $1"; exit 2; }
exe=$(readlink -f "$1")
for tool in Xvfb xdotool import cc; do
    command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)"; exit 2; }
done
here=$(dirname "$(readlink -f "$0")")
out=$(mktemp -d "${TMPDIR:-/tmp}/korvane-frame-cpu.XXXXXX")
cc -shared -fPIC -O2 -o "$out/frame-counter.so" "$here/frame-counter.c" -ldl -lpthread || exit 2

# Xvfb picks a free display and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$out/display" ] && break
    sleep 0.1
done
[ -s "$out/display" ] || { echo "Xvfb did not start: $out/xvfb.log"; kill "$xvfb"; exit 2; }
export DISPLAY=":$(head -n 1 "$out/display")"
export LP_NUM_THREADS=1 LIBGL_ALWAYS_SOFTWARE=1 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

# The end-to-end scripts' steps for Korvane: a private home (in $work), its windows ($pid), and
# on a failed step the screen in $work/failed.png.
source "$here/../tests/e2e/lib.bash" "$exe"
trap 'stop_program; kill "$xvfb" 2>/dev/null
      rm -rf "$work/data" "$work/config" "$work/runtime"; rmdir "$work" 2>/dev/null' EXIT

stop_program() {
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
}

# measure NAME SETUP PLAYER COMMAND...: starts the command with the frame counter, runs SETUP to
# bring it into play, then PLAYER beside it for 3 s of settling and the measured seconds, and
# prints the program's line for those seconds.
measure() {
    local name=$1 setup=$2 player=$3
    shift 3
    output=$out/$name.log
    FRAME_COUNTER_LOG="$out/$name.frames" LD_PRELOAD="$out/frame-counter.so" "$@" >"$output" 2>&1 &
    pid=$!
    if ! "$setup"; then
        import -window root "$out/$name.png" 2>/dev/null
        stop_program
        echo "$name: did not come into play (see $out/$name.png and $name.log)"
        return
    fi
    "$player" &
    local driver=$!
    sleep 3
    local from to
    from=$(date +%s.%N)
    (sleep "$((secs - 1))" && import -window root "$out/$name.png" 2>/dev/null) &
    local shot=$!
    sleep "$secs"
    to=$(date +%s.%N)
    kill "$driver" 2>/dev/null
    wait "$driver" 2>/dev/null
    xdotool keyup space Left Right 2>/dev/null # whatever the player held when it stopped
    stop_program
    wait "$shot"
    # The counter's lines are "END FRAMES CPU_MS WALL_MS", one a second; those that lie wholly
    # in the measured time count.
    awk -v name="$name" -v from="$from" -v to="$to" '
        $1 - $4 / 1000 >= from && $1 <= to { frames += $2; cpu += $3; wall += $4 }
        END {
            if (frames > 0)
                printf "%s fps=%.1f cpu_ms_per_frame=%.2f\n", name, frames * 1000 / wall,
                       cpu / frames
            else
                printf "%s: no frames presented in the measured time\n", name
        }' "$out/$name.frames" 2>/dev/null || echo "$name: no frames presented"
}

# Players. The keyboard one fires and weaves (Korvane, Chromium B.S.U.); the mouse one sweeps and
# clicks (Critical Mass), with the right click that restarts after a lost game. Under Xvfb Critical
# Mass's ship may not follow (it reads the pointer's motion relative to where it warps it): its
# field then plays on behind its game-over sign, which the screenshot shows.
key_player() {
    while :; do
        for key in Left Right; do
            xdotool keydown space
            sleep 0.05
            xdotool keyup space keydown "$key"
            sleep 0.2
            xdotool keyup "$key"
        done
    done
}
mouse_player() {
    while :; do
        for _ in 1 2 3 4; do
            xdotool mousemove 200 400 click 1
            sleep 0.25
            xdotool mousemove 440 400 click 1
            sleep 0.25
        done
        xdotool click 3
    done
}
idle() {
    while :; do
        sleep 1
    done
}

# Korvane, with a returning player's quiet preferences: the splash skipped, then the main game
# started from the menu with Ctrl+N, or the menu left with the pointer off its scene.
korvane_menu() {
    to_menu korvane
    xdotool mousemove 1279 1023
}
korvane_game() {
    to_menu korvane
    new_game korvane
    sleep 1
}

# Critical Mass: "New Game" picked in its menu. Chromium B.S.U.: its first item, "new game".
critter_game() {
    local window
    window=$(wait_for_window_sized 640 480) || return 1
    sleep 2
    xdotool mousemove --window "$window" 320 184
    sleep 0.5
    xdotool key Return
    sleep 2
}
bsu_game() {
    local window
    window=$(wait_for_window_sized 800 600) || return 1
    sleep 2
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool mousemove --window "$window" 400 300
    sleep 0.3
    xdotool key Return
    sleep 2
}

quiet_preferences
if [ "$mode" = menu ]; then
    measure korvane korvane_menu idle "$exe"
else
    measure korvane korvane_game key_player "$exe"
fi

# A peer's program, or nothing when it is not installed.
installed() {
    command -v "$1" 2>/dev/null || { [ -x "/usr/games/$1" ] && echo "/usr/games/$1"; }
}

if critter=$(installed critter); then
    # Without this configuration Critical Mass asks the network for news at every start.
    mkdir -p "$out/criticalmass-home/.critter"
    printf 'set onlineCheck = 0\nset audio = 0\nset fullscreen = 0\n' \
        >"$out/criticalmass-home/.critter/config.txt"
    measure criticalmass critter_game mouse_player env HOME="$out/criticalmass-home" "$critter"
else
    echo "criticalmass: not installed, skipped (apt-get install criticalmass)"
fi
if bsu=$(installed chromium-bsu); then
    mkdir -p "$out/chromium-bsu-home"
    measure chromium-bsu bsu_game key_player env HOME="$out/chromium-bsu-home" "$bsu" -w -na
else
    echo "chromium-bsu: not installed, skipped (apt-get install chromium-bsu)"
fi
echo "screenshots near the end of each program's time, and their output: $out"
