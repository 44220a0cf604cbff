#!/usr/bin/env bash
# A player changes the preferences: the 3D letter P opens the window, the sound effects are
# switched off, both volumes, the star count and the gamma are moved with clicks, and
# "Save & Close" stores the numbers at once while the switches wait for the quit. A second start
# with the same data folder leaves the file alone, shows the stored values in the window opened from
# Options > Preferences (saving them again unchanged proves it), and quits with the switches kept.
set -u
source "$(dirname "$0")/lib.bash"

ini="$XDG_DATA_HOME/Korvane/Korvane.ini"
menu_sizes='500x4[0-9][0-9]'
prefs_sizes='564x273'

settings() { tr '\r' '\n' <"$ini"; }

# Fails unless the [Options] section holds exactly these lines, in any order.
expect_options() {
    local step=$1
    shift
    local got want
    got=$(settings | awk '/^\[/ { section = $0; next } section == "[Options]"' | sort)
    want=$(printf '%s\n' "$@" | sort)
    [ "$got" = "$want" ] || fail "$step: [Options] holds: $(tr '\n' ' ' <<<"$got")expected: $*"
}

# Points are the window's own layout coordinates.
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1 || fail "could not click at $2,$3"
    sleep 0.3
}

# The sliders take no keyboard focus: each click on the groove beside the handle moves it one page.
# $4 is the number of clicks.
page() {
    local window=$1 x=$2 y=$3
    for _ in $(seq "$4"); do
        click "$window" "$x" "$y"
    done
}

# --- first run: change and save ---
start_to_menu "first run"
screenshot 01-menu
expect_only_windows "$menu_sizes" "menu"
[ -f "$ini" ] || fail "no Korvane.ini after the start"
grep -q '^\[Options\]' < <(settings) && fail "a fresh start already wrote [Options]: $(settings)"

# The letter P stands at scene (175, -25, 50): its stem runs through pixel (428, 214) of the view.
click "$menu" 428 $((214 + bar))
prefs=$(wait_for_window_sized 564 273)
[ -n "$prefs" ] || fail "the letter P did not open the preferences"
[ "$(xdotool getwindowname "$prefs")" = "Preferences" ] || fail "the window has another title"
screenshot 02-prefs-audio
expect_only_windows "$menu_sizes|$prefs_sizes" "preferences open"

# Audio tab, pages of 20: effects volume 80 - 3 pages = 20, then the effects off; music volume
# 80 - 2 pages = 40.
page "$prefs" 240 111 3
click "$prefs" 242 61 # Use Sound Effects
page "$prefs" 240 182 2
screenshot 03-prefs-audio-changed

# Video tab, pages of 5: star count 25 + 3 pages = 40, gamma 80 - 2 pages = 70.
click "$prefs" 310 27
page "$prefs" 518 95 3
page "$prefs" 240 162 2
screenshot 04-prefs-video-changed

click "$prefs" 471 242 # Save & Close
wait_window_gone "$prefs" 10 || fail "Save & Close did not close the preferences"
screenshot 05-menu-after-save
expect_only_windows "$menu_sizes" "menu after saving"
expect_options "after Save & Close" RunFullMode=0 SoundVolume=20 MusicVolume=40 StarCount=40 \
    Gamma=70

xdotool windowfocus --sync "$menu" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+q || fail "could not send ctrl+q"
expect_exit 0
expect_clean_output
expect_options "after the first quit" RunFullMode=0 SoundVolume=20 MusicVolume=40 StarCount=40 \
    Gamma=70 UseSounds=0 UseMusic=1
saved=$(od -c <"$ini")

# --- second run: the stored values come back ---
start_to_menu "second run"
screenshot 06-menu-second-run
expect_only_windows "$menu_sizes" "menu on the second run"
[ "$(od -c <"$ini")" = "$saved" ] || fail "the start changed Korvane.ini: $(settings)"

# Options > Preferences from the menu bar; the menu drops down below its title.
click "$menu" 82 9
popup=$(wait_for_window_sized 161 44)
[ -n "$popup" ] || fail "the Options menu did not drop down"
screenshot 07-options-menu
click "$popup" 80 33
prefs=$(wait_for_window_sized 564 273)
[ -n "$prefs" ] || fail "Options > Preferences did not open the preferences"
[ "$(xdotool getwindowname "$prefs")" = "Preferences" ] ||
    fail "the window opened from the menu has another title"
screenshot 08-prefs-audio-read-back
click "$prefs" 310 27
screenshot 09-prefs-video-read-back
expect_only_windows "$menu_sizes|$prefs_sizes" "preferences open again"

# Saving untouched controls writes back what they show: the stored values, had they been read.
click "$prefs" 471 242
wait_window_gone "$prefs" 10 || fail "Save & Close did not close the preferences again"
expect_options "after saving again" RunFullMode=0 SoundVolume=20 MusicVolume=40 StarCount=40 \
    Gamma=70 UseSounds=0 UseMusic=1

xdotool windowfocus --sync "$menu" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+q || fail "could not send ctrl+q"
expect_exit 0
expect_clean_output
# The box showed the effects off, so the close-out keeps them off.
[ "$(od -c <"$ini")" = "$saved" ] || fail "the second run changed Korvane.ini: $(settings)"
finish "changed, saved and read back the preferences"
