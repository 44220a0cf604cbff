#!/usr/bin/env bash
# A player's whole session: the splash skipped by a key, the menu's intro, the fighter, the
# arrival movie skipped, a main game played for two minutes (moving, firing, a bonus cube caught
# and spent with key 1) and then until the last ship is lost, the game-over movie, a name entered
# for the new high score and shown by the menu's score cube, then the invader game played to its
# end with its best score kept, and Exit. Each step is checked against the program's windows and
# files and leaves a screenshot; any other window (an error box) fails the run.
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

# Holds the arrows in turn, firing $3 shots at each turn (up to six), until a window of the size
# pattern shows or the time runs out. In the main game the enemies left unshot soon take the ships.
# $4 is "up" when the ship first climbs to the top of its reach, "still" when it does not move: in
# the invader game each invader shot down may drop a bomb, which steers towards the ship but more
# slowly than the ship moves, so a ship that stands still firing ends the game sooner. It fails on
# any window but the game and the one awaited. Sets found to the id of the awaited window.
found=
play_until() {
    local until=$1 seconds=$2 shots=$3 how=${4:-}
    local end=$((SECONDS + seconds))
    if [ "$how" = up ]; then
        hold Up 2
    fi
    while [ "$SECONDS" -lt "$end" ]; do
        for key in Left Right; do
            [ "$how" = still ] || xdotool keydown "$key"
            for check in 1 2 3 4 5 6; do
                # shellcheck disable=SC2046 # the shot is steps
                [ "$check" -gt "$shots" ] || keys $(shots 1)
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

# Holds a key for $2 seconds: the game reads the keyboard once a frame, so a tap can fall between.
hold() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

# --- what the script sees of the main game window ($game, $bar: the menu bar's height) ---
# The 3D view stands at (44, 80) below the menu bar, 613 x 520 pixels. At the ship's depth a world
# unit is 1.3008 pixels and the world's origin is view pixel (306, 259.5), while the camera stands
# still; the ship moves 4 units a frame sideways and 3 up or down, between X -190 and 190 and Y -165
# and 20, and catches a cube whose centre is within 12 units across and 13 up or down of its own.
# Bonus cubes stand still (they only spin) at the ship's depth between X -130 and 130 and Y -90
# and 10. A frame lasts at least 16.25 ms; a long one is not made up, so on a busy machine the game
# runs at a fraction of its 61.5 frames a second: fps is what the ship's last moves showed.
fps=61.5

# The frame rate shown by a move of $1 view pixels at $2 units a frame in $3 seconds, up to 61.5;
# the last rate seen when the move was too short to tell (under 0.15 s or 9 units). One move may
# fall in a passing slowdown of the machine, and a rate taken too low makes the next move overshoot:
# the rate falls by half at most from one move to the next, and never below 5.
rate_of_move() {
    awk -v px="$1" -v speed="$2" -v t="$3" -v f="$fps" 'BEGIN {
        units = (px < 0 ? -px : px) / 1.3008
        low = f / 2
        if (t >= 0.15 && units >= 9) f = units / speed / t
        f = f < low ? low : f
        printf "%.1f\n", (f < 5 ? 5 : (f > 61.5 ? 61.5 : f))
    }'
}

# The seconds that $1 seconds of game time take at the frame rate last seen.
wall_seconds() {
    awk -v s="$1" -v f="$fps" 'BEGIN { printf "%d\n", s * 61.5 / f }'
}

# Presses and releases keys in one xdotool call, with no process start between them: $@ is a list
# of "keydown KEY", "keyup KEY" and "sleep SECONDS" steps.
keys() {
    # shellcheck disable=SC2046 # the steps are words
    xdotool $(awk '{
        for (i = 1; i <= NF; i++) printf "%s%s ", $i, ($i ~ /^key(down|up)$/ ? " --delay 0" : "")
    }' <<<"$*")
}

# The steps of $1 shots, each press and each release held longer than a frame: the game reads the
# keyboard once a frame and fires on a press it did not see in the frame before, so a quick tap
# between two frames fires nothing.
shots() {
    for _ in $(seq "$1"); do
        printf 'keydown space sleep 0.08 keyup space sleep 0.08 '
    done
}

# The steps of $1 seconds of shots: as many as fit, and the rest of the time waited out.
firing() {
    local count
    count=$(awk -v t="$1" 'BEGIN { printf "%d\n", t / 0.16 }')
    [ "$count" -eq 0 ] || shots "$count"
    awk -v t="$1" -v n="$count" 'BEGIN { printf "sleep %.3f\n", t - n * 0.16 }'
}

# Grabs part of the game window: $1 the file name, $2 "WxH+X+Y" in window coordinates below the
# menu bar.
grab() {
    local size=${2%%+*} at=${2#*+}
    import -window "$game" -crop "$size+${at%%+*}+$((${at#*+} + bar))" +repage "$work/$1.png" \
        2>/dev/null
}

# The blobs of a mask picture read as PNG on standard input: white pixels after the morphology $1,
# in blobs of $2 pixels or more. Prints "width height area x y" a line.
mask_blobs() {
    # shellcheck disable=SC2086 # $1 is a list of options
    convert png:- -morphology $1 -define connected-components:verbose=true \
        -define connected-components:area-threshold="$2" -connected-components 8 null: 2>/dev/null |
        awk '$NF == "gray(255)" {
                 split($2, box, /[x+]/); split($3, centre, ",")
                 print box[1], box[2], $4, centre[1], centre[2]
             }'
}

# The blobs in grab $1: pixels whose saturation passes the test $2 (ImageMagick options on the
# saturation channel: "-threshold 40%" keeps strong colours) and whose brightness is above $3,
# after the morphology $4, of $5 pixels or more. Prints "width height area x y" a line.
blobs() {
    # shellcheck disable=SC2086 # $2 is a list of options
    convert "$work/$1.png" \
        \( +clone -colorspace HSB -channel G -separate +channel $2 \) \
        \( -clone 0 -colorspace HSB -channel B -separate +channel -threshold "$3" \) -delete 0 \
        -compose multiply -composite png:- 2>/dev/null | mask_blobs "$4" "$5"
}

# View pixels of the cubes in sight, "x y" a line: solid blobs of strong colour of a cube's size
# in the band where cubes appear (the ship rests below it; enemies are rings, which the erosion
# removes). A cube spins about the upright: its blob keeps its height, about 22 pixels, and is from
# half its height wide, as its pale emblem turns past and is eroded away, to one and a half times,
# two faces side by side with the emblem kept (the yellow cube's is strong enough in colour).
cube_candidates() {
    grab cube-band 390x180+154+300 || return 0
    blobs cube-band "-threshold 40%" 25% "Erode Square:3" 60 |
        awk '$2 >= 16 && $2 <= 30 && $1 >= $2 / 2 && $1 <= $2 * 1.5 {
                 printf "%.0f %.0f\n", $4 + 110, $5 + 220
             }'
}

# Prints the view pixel of a bonus cube: a candidate seen three times 25 frames apart in the same
# place (an explosion changes in that time and an enemy moves on; a cube only spins). Counted in
# frames, since at ten frames a second an enemy that jitters on the spot, or a slow one, can stay
# put for seconds.
find_cube() {
    local first second third x y wait
    first=$(cube_candidates)
    [ -n "$first" ] || return 1
    wait=$(awk -v f="$fps" 'BEGIN { printf "%.2f\n", 25 / f }')
    sleep "$wait"
    second=$(cube_candidates)
    [ -n "$second" ] || return 1
    sleep "$wait"
    third=$(cube_candidates)
    while read -r x y; do
        if near "$x" "$y" <<<"$second" && near "$x" "$y" <<<"$third"; then
            echo "$x $y"
            return 0
        fi
    done <<<"$first"
    return 1
}

# True when one of the view pixels on input, "x y" a line, is within 10 pixels of ($1, $2): a
# spinning cube's blob shifts by up to 8 as its emblem turns.
near() {
    awk -v x="$1" -v y="$2" '{ dx = $1 - x; dy = $2 - y }
        dx * dx + dy * dy <= 100 { near = 1 } END { exit !near }'
}

# Prints the view pixel of the ship when it is in play: a blob of a ship's size where the ship can
# be, of bright pixels that are pale (its hull) or of the light blue of its trim and its shield,
# joined by a small dilation, with the exhaust that may join them below. Stars, shots and the
# exhaust's puffs on their own are too small, the top bar is out of the grab; a cube, solid, fills
# more of its box than the ship's arrow (and the blue and the teal cube are of other hues); the
# part of a rock that the grab's bottom edge cuts off is not taken. The shield's last seconds are
# orange, like many enemies: the ship is not found then. Of several such blobs (from level 5 on,
# grey enemies are of a ship's size and colours) it takes the one nearest the view pixel ($1, $2),
# where the ship is expected, or without one, nearest the row where the ship rests.
find_ship() {
    grab ship-band 613x320+44+280 || return 1
    convert "$work/ship-band.png" \
        \( -clone 0 -colorspace HSB -channel G -separate +channel -negate -threshold 60% \) \
        \( -clone 0 -colorspace HSB -channel R -separate +channel -threshold 50% \) \
        \( -clone 0 -colorspace HSB -channel R -separate +channel -threshold 59.7% -negate \) \
        \( -clone 0 -colorspace HSB -channel B -separate +channel -threshold 55% \) -delete 0 \
        \( -clone 1,2 -compose multiply -composite \) -delete 1,2 \
        \( -clone 0,2 -compose lighten -composite \) -delete 0,2 \
        -compose multiply -composite png:- 2>/dev/null |
        mask_blobs "Dilate Square:2" 300 |
        awk -v hx="${1:-}" -v hy="${2:-474}" '
             $1 >= 20 && $2 >= 20 && $1 <= 55 && $2 <= 70 && $3 >= 450 && $3 <= 0.75 * $1 * $2 &&
             $5 + $2 / 2 < 316 {
                 dx = hx == "" ? 0 : $4 - hx; dy = $5 + 200 - hy; d = dx * dx + dy * dy
                 if (!found || d < best) { found = 1; best = d; x = $4; y = $5 + 200 }
             }
             END { if (found) printf "%.0f %.0f\n", x, y; else exit 1 }'
}

# World units from the ship at view pixel "$1" (x y) to the view pixel ($2, $3): "across up".
units_to() {
    awk -v s="$1" -v cx="$2" -v cy="$3" 'BEGIN {
        split(s, p, " "); printf "%.1f %.1f\n", (cx - p[1]) / 1.3008, (p[2] - cy) / 1.3008
    }'
}

# The steps of Ctrl+P, which pauses the game and resumes it.
pause_key='keydown ctrl keydown p keyup p keyup ctrl'

# Pauses the game, or resumes it.
toggle_pause() {
    # shellcheck disable=SC2086 # the pause is steps
    keys $pause_key
}

# Flies the ship through the cube at view pixel ($1, $2): first level with it, seeing where the
# ship is before each move, and then straight across it and on, firing, since any point of the way
# across within the ship's reach catches the cube. Holds are timed by the frame rate the ship's
# moves show. The game is paused while the script looks, so that the enemies do not close in
# meanwhile; the cube's time runs on. Fails (returns 1) when the ship is not in play or is not
# level within seven moves.
fly_to() {
    local ship before="" across up moved held sideways upwards first short last rest level=""
    local expected=""
    for _ in 1 2 3 4 5 6 7; do
        toggle_pause
        # shellcheck disable=SC2086 # the expected place is two numbers
        ship=$(find_ship $expected) || {
            toggle_pause
            echo "  the ship is not in play"
            return 1
        }
        # The frame rate from the last move up or down, when the ship went the way it was sent
        # and did not stop at the top or the bottom of its reach (view rows 234 and 474).
        if [ -n "$before" ] && awk -v from="${before#* }" -v to="${ship#* }" -v way="$upwards" \
            'BEGIN { exit !(way == "Up" ? to < from && to > 242 : to > from && to < 466) }'; then
            fps=$(rate_of_move $((${before#* } - ${ship#* })) 3 "$held")
        fi
        read -r across up < <(units_to "$ship" "$1" "$2")
        echo "  the ship at view pixel $ship, the cube $across units across and $up up," \
            "$fps frames a second"
        # Well within the ship's reach up or down, whatever its picture's centre misses by.
        if awk -v u="$up" 'BEGIN { exit !(u * u <= 64) }'; then
            level=1
            break
        fi
        # Up or down most of the way to the cube's height, since the frame rate changes from one
        # move to the next and a move past the cube must be undone; across only to 30 units short
        # of it, which is safe to overshoot.
        # Both keys go down together; the one held for less time (first, for short seconds) comes
        # up before the other (last, rest seconds later).
        read -r held upwards first short last rest expected < <(awk -v a="$across" -v u="$up" \
            -v f="$fps" -v s="$ship" 'BEGIN {
            gap = (a < 0 ? -a : a) - 30; gap = gap > 0 ? gap : 0
            split(s, p, " ")
            held = (u < 0 ? -u : u) * 0.8 / 3 / f; upwards = u < 0 ? "Down" : "Up"
            moved = gap / 4 / f; sideways = a < 0 ? "Left" : "Right"
            printf "%.3f %s ", held, upwards
            if (moved < held) printf "%s %.3f %s %.3f ", sideways, moved, upwards, held - moved
            else printf "%s %.3f %s %.3f ", upwards, held, sideways, moved - held
            printf "%.0f %.0f\n", p[1] + (a < 0 ? -gap : gap) * 1.3008, p[2] - u * 0.8 * 1.3008
        }')
        # Firing all the way, to clear the enemies from the ship's path.
        # shellcheck disable=SC2046,SC2086 # the pause and the shots are steps
        keys $pause_key keydown "$last" keydown "$first" $(firing "$short") keyup "$first" \
            $(firing "$rest") keyup "$last"
        before=$ship
    done
    [ -n "$level" ] || return 1
    # Across to 40 units past the cube, with time to spare for slower frames, firing on the way;
    # the game is still paused from the last look.
    sideways=$(awk -v a="$across" 'BEGIN { print a < 0 ? "Left" : "Right" }')
    moved=$(awk -v a="$across" -v f="$fps" 'BEGIN {
        printf "%d\n", ((a < 0 ? -a : a) + 40) / 4 / f * 1.5 / 0.16 + 1
    }')
    # shellcheck disable=SC2046,SC2086 # the pause and the shots are steps
    keys $pause_key keydown "$sideways" $(shots "$moved") keyup "$sideways"
}

# True when the heads-up display shows two spare ships or more: each covers about 3 % of its corner
# with bright pixels.
spare_ships_shown() {
    grab spares 160x50+522+16 || return 0
    [ "$(convert "$work/spares.png" -colorspace Gray -threshold 60% -format '%[fx:mean > 0.05]' \
        info:)" = 1 ]
}

# Control-click on "Score": three more ships, the heads-up display's own shortcut.
more_ships() {
    echo "three more ships, $((SECONDS - played + 120)) s into the game"
    xdotool mousemove --window "$game" 260 $((20 + bar)) keydown ctrl click 1 keyup ctrl
}

# A cut scene is showing: skips it with Escape (keys go to the game window, which has the focus; the
# scene watches the keyboard) and waits for it to go. Sets entry to the name entry's id when the
# game is over (the scores seeded above make any score a high score), to nothing when the next
# level begins.
scenes=0
entry=
skip_scene() {
    local scene=$1
    scenes=$((scenes + 1))
    import -window root "$work/scene-$scenes.png" || fail "screenshot failed"
    xdotool key Escape
    wait_window_gone "$scene" 10 || fail "Escape did not end the cut scene"
    for _ in $(seq 30); do
        entry=$(visible_windows | awk '$2 == "200x130" { print $1; exit }')
        [ -z "$entry" ] || return 0
        sleep 0.1
    done
    expect_only_windows "$game_sizes" "after a cut scene"
}

# True when the game stands still: two looks at the field half a second apart are the same, where
# a running game moves its enemies and its stars' twinkle every frame.
game_paused() {
    grab still-1 613x320+44+280 && sleep 0.5 && grab still-2 613x320+44+280 &&
        [ "$(differing still-1 still-2 1%)" = 0 ]
}

# Waits up to $1 seconds for the ship to be in play.
wait_for_ship() {
    local end=$((SECONDS + $1))
    until find_ship >/dev/null; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.3
    done
}

# Flies at the bottom of the field from one side to the other and back, firing.
patrol() {
    # shellcheck disable=SC2046 # the shots are steps
    keys keydown Left $(shots 4) keyup Left keydown Right $(shots 4) keyup Right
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
movie=$(pick "$menu" 110 194 500 375)
[ -n "$movie" ] || fail "the fighter did not start the arrival movie"
screenshot 03-arrival-movie
xdotool windowfocus --sync "$movie" 2>/dev/null || true
xdotool key Escape
game=$(wait_for_window_sized 700 '6[0-9][0-9]')
[ -n "$game" ] || fail "no main game window after the movie"
screenshot 04-main-game
expect_only_windows "$game_sizes" "main game"
grep -q $'PlayedBefore=1\r' "$ini" || fail "the first game was not remembered"

# --- the main game: two minutes of play, a bonus caught and spent, then to its end ---
xdotool windowfocus --sync "$game" 2>/dev/null || true
bar=$(($(xdotool getwindowgeometry "$game" | sed -n 's/.*Geometry: 700x\([0-9]*\)$/\1/p') - 600))
grab slot-empty 50x50+348+25 || fail "could not grab the first bonus slot"
# The frame rate at the start, from half a second to the left.
if start=$(find_ship); then
    keys keydown Left sleep 0.5 keyup Left
    if ship=$(find_ship); then
        fps=$(rate_of_move $((${start% *} - ${ship% *})) 4 0.5)
    fi
fi
echo "the game runs at $fps frames a second, $SECONDS s into the run"
played=$((SECONDS + 120))
spent=
trips=0
# The ship seeks out each cube it sees and patrols between times; whenever one spare ship or none is
# left, the shortcut gives three more, so that the two minutes are played out.
while [ "$SECONDS" -lt "$played" ] || [ -z "$spent" ]; do
    # Points and lives are applied at once; it takes a cube of another kind to fill the slot.
    [ "$SECONDS" -lt $((played + $(wall_seconds 180))) ] ||
        fail "no bonus caught and spent in two minutes and three of game time ($trips trips)"
    kill -0 "$pid" 2>/dev/null || fail "the program ended during the game"
    expect_only_windows "$game_sizes|$scene_sizes" "while playing the main game"
    scene=$(visible_windows | awk -v re="^($scene_sizes)\$" '$2 ~ re { print $1; exit }')
    if [ -n "$scene" ]; then
        skip_scene "$scene"
        [ -z "$entry" ] || fail "the game ended while ships were left"
        continue
    fi
    spare_ships_shown || more_ships
    if [ -z "$spent" ] && cube=$(find_cube); then
        # The cube stays where it is while a lost ship comes back, at the bottom, four seconds later.
        wait_for_ship 6 || continue
        trips=$((trips + 1))
        fly_to $cube
        # A scene that came between the trip's pause and its resume resumed the game itself.
        if game_paused; then
            echo "  the game was left paused: resumed"
            toggle_pause
        fi
        grab "trip-$trips" 700x600+0+0
        # The slot is drawn a frame or two after the catch; frames are long on a busy machine.
        caught=
        for _ in 1 2 3 4 5 6 7 8; do
            sleep 0.25
            grab slot-now 50x50+348+25 || fail "could not grab the first bonus slot"
            if [ "$(differing slot-empty slot-now)" -gt 200 ]; then
                caught=1
                break
            fi
        done
        # Points and lives are applied at once and leave the slot empty.
        here=
        if [ -n "$caught" ]; then
            seen="the slot holds it"
        elif cube_candidates | near $cube; then
            here=1
            seen="the cube is still there"
        else
            seen="the cube is gone (points, a life, or its time was up)"
        fi
        find_ship >/dev/null || seen="$seen; the ship is not in play"
        echo "trip $trips to the cube at view pixel $cube," \
            "$((SECONDS - played + 120)) s into the game: $seen"
        if [ -n "$caught" ]; then
            screenshot 05-bonus-caught
            # Key 1 spends it; the slot is empty again once the ship is in play to use it.
            for _ in $(seq 20); do
                hold 1 0.1
                sleep 0.3
                grab slot-now 50x50+348+25 || fail "could not grab the first bonus slot"
                if [ "$(differing slot-empty slot-now)" -lt 100 ]; then
                    spent=$((SECONDS - played + 120))
                    break
                fi
                sleep 0.5
            done
            [ -n "$spent" ] || fail "key 1 did not spend the bonus in the first slot"
            screenshot 06-bonus-spent
            echo "a bonus caught on trip $trips and spent $spent s into the game"
        fi
        # Back to the bottom, unless the cube is still there to fly to again.
        [ -n "$here" ] || hold Down 1.2
    else
        patrol
    fi
done
# Now without more ships, until the last one is lost. A scene between levels may come first.
# Space, which fires, also ends the game-over scene once its movie has stopped, so the scene may be
# gone before the script sees it: the name entry ends the game too.
until [ -n "$entry" ]; do
    limit=$(wall_seconds 150)
    play_until "$scene_sizes|200x130" "$limit" 0 up ||
        fail "no cut scene within $limit s ($fps frames a second)"
    if [ "$(xdotool getwindowgeometry "$found" 2>/dev/null | sed -n 's/.*Geometry: //p')" = 200x130 ]; then
        entry=$found
        scenes=$((scenes + 1))
        import -window root "$work/scene-$scenes.png" || fail "screenshot failed"
    else
        skip_scene "$found"
    fi
done
cp "$work/scene-$scenes.png" "$work/07-game-over.png"
[ "$(xdotool getwindowname "$entry")" = "New Hero" ] || fail "the name entry has another title"
sleep 1.5 # OK becomes the default button a second after the window opens
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 50 "Tester"
screenshot 08-name-entry
xdotool key Return
menu=$(wait_for_window_sized 500 4[0-9][0-9])
[ -n "$menu" ] || fail "no menu after the name entry"
wait_window_gone "$game" 10 || fail "the game window stayed after the game"
wait_window_gone "$entry" 10 || fail "the name entry stayed"
sleep 2.5 # the intro
expect_only_windows "$menu_sizes" "menu after the main game"
screenshot 09-menu-after-game

# The name went into the list in place of the lowest seed; nine seeds are left.
entries=$(grep -o '<List>' "$scores" | wc -l)
[ "$entries" -eq 10 ] || fail "the list holds $entries entries"
score=$(sed -n 's:.*<Name>Tester</Name><Score>\([0-9]*\)</Score>.*:\1:p' "$scores")
[ -n "$score" ] && [ "$score" -gt 0 ] || fail "the name is not in the list: $(cat "$scores")"
[ "$(grep -o '<Name>Seed</Name>' "$scores" | wc -l)" -eq 9 ] || fail "seeds lost: $(cat "$scores")"
grep -q '<Score>0</Score>' "$scores" && fail "the lowest score was not pushed out"
echo "main game over with $score points, $SECONDS s into the run"

# The score cube stands right of the fighter: it shows the list.
list=$(pick "$menu" 248 199 401 301)
[ -n "$list" ] || fail "the score cube did not show the high scores"
[ "$(xdotool getwindowname "$list")" = "History's Heros" ] || fail "the list has another title"
screenshot 10-high-scores
xdotool mousemove --window "$list" 200 263 click 1 || fail "could not click Close"
wait_window_gone "$list" 10 || fail "Close did not close the list"

# --- the invader game ---
# The invader stands below the fighter: pixel (110, 299) of the view.
game=$(pick "$menu" 110 299 700 '6[0-9][0-9]')
[ -n "$game" ] || fail "the invader did not start the invader game"
screenshot 11-invader-game
expect_only_windows "$game_sizes" "invader game"
xdotool windowfocus --sync "$game" 2>/dev/null || true
# A shot fired just as the game-over movie stops ends it, so the menu may come before the movie
# is seen: either ends the game. It takes a minute or two at full speed; the game's time runs at
# the frame rate, so the limit is four minutes of game time at the rate the main game showed.
limit=$(wall_seconds 240)
play_until "$scene_sizes|$menu_sizes" "$limit" 6 still ||
    fail "no invader game-over movie within $limit s ($fps frames a second)"
import -window root "$work/12-invader-game-over.png" || fail "screenshot failed"
if [ "$(xdotool getwindowgeometry "$found" 2>/dev/null | sed -n 's/.*Geometry: //p')" = 508x390 ]; then
    xdotool key Escape
fi
menu=$(wait_for_window_sized 500 4[0-9][0-9])
[ -n "$menu" ] || fail "no menu after the invader game"
wait_window_gone "$game" 10 || fail "the invader window stayed after the game"
sleep 2.5
expect_only_windows "$menu_sizes" "menu after the invader game"
screenshot 13-menu-after-invaders
best=$(tr '\r' '\n' <"$ini" | sed -n 's/^Invader=\([0-9]*\)$/\1/p')
[ -n "$best" ] && [ "$best" -gt 0 ] || fail "no invader best score kept: $(tr '\r' '\n' <"$ini")"
echo "invader game over with $best points, $SECONDS s into the run"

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
