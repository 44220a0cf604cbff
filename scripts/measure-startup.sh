#!/usr/bin/env bash
# Start-up time: from launching the program to the main menu's first frame, with the opening
# splash skipped by a key as soon as it shows. The menu renders its first frame before it is
# shown, so the moment its window maps is taken as that frame.
#
#   scripts/measure-startup.sh [path/to/korvane] [runs]
#
# Needs an X display (run it under xvfb-run -a -s "-screen 0 1280x1024x24") and xdotool. Use a
# release build: sanitizers slow the start several times over.
set -u
exe=${1:-build-rel/Korvane/bin/korvane}
runs=${2:-5}
[ -x "$exe" ] || { echo "no program at $exe"; exit 2; }
[ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null || { echo "needs X and xdotool"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-startup.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset QT_QPA_PLATFORM

now() { date +%s.%N; }

# The program's visible window whose geometry matches, or nothing.
window_sized() {
    local id
    for id in $(xdotool search --maxdepth 1 --onlyvisible --pid "$1" --name '.' 2>/dev/null); do
        xdotool getwindowgeometry "$id" 2>/dev/null | grep -q "Geometry: $2\$" && echo "$id" &&
            return 0
    done
    return 1
}

total=0
for run in $(seq "$runs"); do
    # A fresh home each time: the first start of a new player, preferences file included.
    home="$work/run$run"
    mkdir -p "$home/data" "$home/config" "$home/runtime"
    chmod 700 "$home/runtime"
    start=$(now)
    XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
        "$exe" >"$home/output.log" 2>&1 &
    pid=$!
    splash=
    for _ in $(seq 2000); do
        splash=$(window_sized "$pid" '500x375') && break
        sleep 0.005
    done
    [ -n "$splash" ] || { echo "run $run: no splash"; kill "$pid"; exit 1; }
    splashAt=$(now)
    xdotool key --window "$splash" Escape 2>/dev/null || xdotool key Escape
    menu=
    for _ in $(seq 2000); do
        menu=$(window_sized "$pid" '500x4[0-9][0-9]') && break
        sleep 0.005
    done
    menuAt=$(now)
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ -n "$menu" ] || { echo "run $run: no menu"; exit 1; }
    ms=$(echo "($menuAt - $start) * 1000" | bc)
    splashMs=$(echo "($splashAt - $start) * 1000" | bc)
    printf 'run %d: splash at %.0f ms, menu at %.0f ms\n' "$run" "$splashMs" "$ms"
    total=$(echo "$total + $ms" | bc)
done
printf 'mean start-up to the menu: %.0f ms over %d runs (target: under 1000 ms)\n' \
    "$(echo "$total / $runs" | bc -l)" "$runs"
