#!/usr/bin/env bash
# Starts the program, waits for its window, takes a screenshot, presses Ctrl+Q (Game > Exit) and
# expects the process to end with status 0 within 10 seconds.
set -u

exe=${1:?usage: quit_from_menu.sh path/to/korvane}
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

"$exe" >"$work/output.log" 2>&1 &
pid=$!

fail() {
    echo "FAILED: $*"
    echo "--- program output ($work/output.log):"
    cat "$work/output.log"
    kill "$pid" 2>/dev/null
    exit 1
}

window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name '^Korvane$' 2>/dev/null |
         head -n 1)
[ -n "$window" ] || fail "no window titled Korvane appeared"

# Let the first frame be drawn before the picture is taken.
sleep 0.5
import -window root "$work/started.png" || fail "screenshot failed"

xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+q || fail "could not send ctrl+q"

for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running 10 s after ctrl+q"

wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"

echo "quit with status 0; screenshot in $work/started.png"
rm -rf "$work/data" "$work/config" "$work/runtime"
exit 0
