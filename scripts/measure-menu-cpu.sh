#!/usr/bin/env bash
# Whole-process CPU per presented frame of the main menu (its 3D scene animating, nobody playing),
# beside Critical Mass played in the same run, with llvmpipe held to one thread. Frames are counted
# at the buffer swap and CPU read once a second by the frame-counting shim of the frame-CPU tool
# (its folder is the second argument); the figure to read is the ratio of the two.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" scripts/measure-menu-cpu.sh build/Korvane/bin/korvane \
#       ../shared/tools/frame-cpu [seconds]
#
# Peer: apt-get install criticalmass. Use a release build.
set -u
exe=$(readlink -f "${1:?usage: $0 path/to/korvane frame-cpu-folder [seconds]}")
shim_src=${2:?usage: $0 path/to/korvane frame-cpu-folder [seconds]}/fpsshim.c
secs=${3:-30}
work=$(mktemp -d "${TMPDIR:-/tmp}/menu-cpu.XXXXXX")
gcc -shared -fPIC -O2 -o "$work/fpsshim.so" "$shim_src" -ldl || exit 2
export LP_NUM_THREADS=1 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy

# NAME ACTION command...: runs the command for secs + 8 seconds with the action beside it.
run() {
    local name=$1 action=$2
    shift 2
    (eval "$action") &
    local driver=$!
    (sleep $((secs + 6)); import -window root "$work/$name.png" 2>/dev/null) &
    FPSSHIM_OUT=$work/$name.fps LD_PRELOAD=$work/fpsshim.so timeout -s TERM $((secs + 8)) "$@" \
        >"$work/$name.out" 2>&1
    kill "$driver" 2>/dev/null
    wait "$driver" 2>/dev/null
}

mkdir -p "$work/khome" "$work/chome/.critter"
# Korvane: skip the splash and leave the pointer off the scene.
HOME=$work/khome XDG_DATA_HOME=$work/khome/data XDG_CONFIG_HOME=$work/khome/config \
    run menu 'sleep 2; xdotool mousemove 5 5; xdotool key space' "$exe"
printf 'onlineCheck = 0\naudio = false\n' >"$work/chome/.critter/config.txt"
HOME=$work/chome run critter \
    'sleep 3; xdotool mousemove 320 184; sleep 0.5; xdotool key Return; sleep 2
     while :; do xdotool mousemove 200 400 click 1; sleep 0.25; xdotool mousemove 440 400 click 1; sleep 0.25; done' \
    /usr/games/critter
for name in menu critter; do
    awk -v n=$name 'NR > 1 && $1 >= 7 { f += $2; c += $4; k++ }
        END { if (k) printf "%-8s secs=%d fps=%.1f cpu_ms_per_frame=%.2f\n", n, k, f / k, c / f;
              else print n, "no frames" }' "$work/$name.fps"
done
echo "screenshots near each run's end: $work/*.png"
