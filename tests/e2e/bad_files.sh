#!/usr/bin/env bash
# A start over damaged files: a preferences file of junk and stray line ends, a high-score file cut
# off in the middle of a tag, and a copy of the bundle that lacks the fighter's model. The program
# reaches its main menu without any message box, sets the damaged list aside byte for byte, keeps
# the junk in the preferences file and quits cleanly on Exit.
set -u
source "$(dirname "$0")/lib.bash"

# The copied bundle: the executable walks from itself to its Resources and Music folders.
bundle="$work/bundle"
trap 'rm -rf "$bundle"' EXIT
mkdir -p "$bundle/bin"
cp "$exe" "$bundle/bin/korvane" || fail "could not copy the program"
cp -r "$(dirname "$exe")/../Resources" "$(dirname "$exe")/../Music" "$bundle/" ||
    fail "could not copy the bundle"
rm "$bundle/Resources/fighter.3DMF" || fail "the bundle has no fighter model to remove"
exe="$bundle/bin/korvane"

game="$XDG_DATA_HOME/Korvane"
mkdir -p "$game"
ini="$game/Korvane.ini"
printf '\x00\xff\xfe junk ]]][[[ ==\n=\rStarCount\r[Opt\nions]\rGamma=x\r\n\x07' >"$ini"
cp "$ini" "$work/ini-before"
scores="$game/HighScores.xml"
printf '<HighScores><List><Name>Ann</Name><Score>9000</Score><Date>1/2/26</Date></List><List><Na' \
    >"$scores"
cp "$scores" "$work/scores-before"

start_program
splash=$(wait_for_window_sized 500 375)
[ -n "$splash" ] || fail "no splash appeared"
xdotool key --window "$splash" Escape 2>/dev/null || xdotool key Escape
menu=$(wait_for_window_sized 500 4[0-9][0-9])
[ -n "$menu" ] || fail "no main menu"
sleep 2.5 # the intro
screenshot main-menu

# Nothing but the menu is showing: no error box came up on the way.
others=$(xdotool search --maxdepth 1 --onlyvisible --pid "$pid" --name '.' 2>/dev/null | grep -vx "$menu")
[ -z "$others" ] || fail "windows besides the menu: $(for id in $others; do
    xdotool getwindowname "$id"
done)"

cmp -s "$game/HighScores.xml.bad" "$work/scores-before" ||
    fail "the damaged list was not set aside as it was"
[ -e "$scores" ] && fail "a high-score file is back before any save"

xdotool windowfocus --sync "$menu" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+q || fail "could not send ctrl+q"
expect_exit 0

# The junk stays in front, untouched; the program's own lines follow it.
before=$(stat -c %s "$work/ini-before")
cmp -s -n "$before" "$ini" "$work/ini-before" || fail "the junk in the preferences file changed"
expected=$(printf '\r[Game]\rUseArrivalMovie=1\r[Options]\rUseSounds=1\rUseMusic=1\r' | od -c)
actual=$(tail -c +$((before + 1)) "$ini" | od -c)
[ "$actual" = "$expected" ] || fail "the preferences file ends with: $actual"
grep -q 'ERROR: AddressSanitizer\|runtime error' "$work/output.log" && fail "the program reported a problem"

finish "started over damaged files, kept them and quit cleanly"
