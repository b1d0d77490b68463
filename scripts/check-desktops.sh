#!/usr/bin/env bash
# Runs the real program on small virtual screens under the window managers a school may have,
# with a 30-pixel panel along the bottom that reserves its strip of the screen, and checks that
# the settings window fits the free area (the area no panel takes), title bar and borders
# included. It also reports which managers still offer to minimise the settings window.
# Screenshots of each desktop land in the folder given as the first argument (default:
# build/desktops). Exits non-zero when the window does not fit somewhere.
#
# Needs the Debian packages xvfb, xdotool, x11-utils (xprop, xwininfo, xmessage), imagemagick, dbus,
# openbox and xfwm4 (xfwm4 runs only inside a D-Bus session, for its settings daemon).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/virtual-machine.sh"
out=$(mkdir -p "${1:-$build_dir/desktops}" && cd "${1:-$build_dir/desktops}" && pwd)

need_tools check-desktops "xvfb-run xdotool xprop xwininfo xmessage import dbus-run-session openbox xfwm4" \
    "xvfb xdotool x11-utils imagemagick dbus openbox xfwm4"
prepare_machine

cat >"$work/desktop.sh" <<'DESKTOP'
set -euo pipefail
work=$1 out=$2 manager=$3 width=$4 height=$5
export ZORVAT_MACHINE_DIR=$work/machine ZORVAT_AUTOSTART_DIR=$work/autostart LANG=C.UTF-8 LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT

"$manager" >/dev/null 2>&1 &
pids+=($!)
sleep 2
# The panel: a plain window that reserves the bottom 30 pixels, as a desktop panel does.
xmessage -geometry "${width}x30+0+$((height - 30))" panel >/dev/null 2>&1 &
pids+=($!)
panel=$(timeout 10 xdotool search --sync --onlyvisible --class xmessage | head -n 1)
xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "0,0,0,30,0,0,0,0,0,0,0,$((width - 1))"
xprop -id "$panel" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT "0,0,0,30"
sleep 1

"$work/program/zorvat" >/dev/null 2>&1 &
pids+=($!)
window=$(timeout 15 xdotool search --sync --onlyvisible --name '^نافذة الأعدادات$' | head -n 1)
sleep 1.5

read -r area_x area_y area_w area_h < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | cut -d' ' -f1-4)
info=$(xwininfo -id "$window")
X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
WIDTH=$(sed -n 's/.*Width: *//p' <<<"$info")
HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
frame_x=$((X - left)) frame_y=$((Y - top))
frame_w=$((WIDTH + left + right)) frame_h=$((HEIGHT + top + bottom))
fits=yes
if ((frame_x < area_x || frame_y < area_y || frame_x + frame_w > area_x + area_w
    || frame_y + frame_h > area_y + area_h)); then
    fits=no
fi
actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
minimise=no
[[ $actions == *_NET_WM_ACTION_MINIMIZE* ]] && minimise=yes
maximise=no
[[ $actions == *_NET_WM_ACTION_MAXIMIZE* ]] && maximise=yes
title=$(xdotool getwindowname "$window")
import -window root "$out/desktop-$manager-${width}x$height.png"
echo "$manager ${width}x$height: free ${area_w}x$area_h+$area_x+$area_y, window with frame ${frame_w}x$frame_h+$frame_x+$frame_y, fits $fits; offers minimise $minimise, maximise $maximise; title \"$title\""
[[ $fits == yes ]]
DESKTOP

status=0
for manager in openbox xfwm4; do
    for screen in 800x600 1024x600; do
        xvfb-run -a -s "-screen 0 ${screen}x24" dbus-run-session -- \
            bash "$work/desktop.sh" "$work" "$out" "$manager" "${screen%x*}" "${screen#*x}" 2>/dev/null || status=1
    done
done
echo "check-desktops: screenshots in $out"
exit $status
