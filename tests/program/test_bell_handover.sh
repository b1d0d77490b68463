#!/usr/bin/env bash
# One bell through the real program: started at a set clock a few seconds before a bell, with the
# timer window at start and COM1 on the virtual bell device, the program must test the device
# link, then close its port at the bell's second, leave the port to the ring window, and open it
# again once the ring window hands back. The virtual device's trace shows all of it; the program
# is then ended.
#
# usage: test_bell_handover.sh ZORVAT ZORVAT_NEWDB ADD_BELL
set -euo pipefail

zorvat=${1:?path of zorvat}
newdb=${2:?path of zorvat-newdb}
add_bell=${3:?path of test_bell_handover_timetable}

# A Saturday (table sabt). The clock is set to eight seconds before the bell once the link test
# is over.
start='2026-12-19 07:29:52'
bell='07:30:00'
day='2026-12-19'

source "$(dirname "${BASH_SOURCE[0]}")/bell_machine.sh" bell

prepare_machine 1 0 0
"$add_bell" "$program_dir/zvt20.mdb" sabt "$bell" "نهاية الحصة الأولى"

start_program_at_link_test_end "$start" 60

# The events of the trace from the bell's second on.
after_bell() {
    awk -v from="${day}T${bell}" '$1 >= from { print $2 }' "$trace" 2>/dev/null
}

# The timer window closes its port, the ring window opens and closes it, the timer window opens it
# again.
handed_back() {
    [[ -f $trace ]] && after_bell | tr '\n' ' ' | grep -q 'close.* open.* close.* open'
}

waited=0
until handed_back; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before the bell"
    ((waited++ < 150)) || fail "no close and reopen of the port after the bell's second"
    sleep 0.1
done

# The link test at the load: the probe went out and the device's answer came back, before the bell.
before=$(awk -v to="${day}T${bell}" '$1 < to { $1 = ""; sub(/^ /, ""); print }' "$trace")
grep -qx 'open' <<<"$before" || fail "the port was not opened before the bell"
grep -q '^TX ' <<<"$before" || fail "no probe written before the bell"
grep -q '^RX ' <<<"$before" || fail "no answer received before the bell"

# The hand-over: the port closed within the bell's own second; the ring window's turn with one
# start character for its one ring; then the port opened again for the timer window.
close_time=$(awk -v from="${day}T${bell}" '$1 >= from && $2 == "close" { print $1; exit }' "$trace")
[[ $close_time == "${day}T${bell}."* ]] || fail "the port was closed at $close_time, not in the bell's second"
ring=$(awk -v from="${day}T${bell}" '$1 >= from { print $2, $3 }' "$trace" |
    awk '$1 == "open" { n++ } n == 1 && $1 != "open" { print } $1 == "close" && n == 1 { exit }')
[[ $(grep -c '^TX 30$' <<<"$ring") == 1 ]] || fail "the ring window did not write one start character:
$ring"
# The ring start in its order: RTS raised, the DTR pulse, the start character, the confirmation.
[[ $(head -n 6 <<<"$ring" | tr '\n' ' ') == 'CD 1 RTS 1 DTR 1 DTR 0 TX 30 CTS 1 ' ]] ||
    fail "the ring window started the ring out of order:
$ring"
reopen_time=$(awk -v from="${day}T${bell}" '$1 >= from && $2 == "open" { if (++n == 2) { print $1; exit } }' "$trace")
[[ -n $reopen_time ]] || fail "the port was not opened again after the ring window"

echo "PASS: link test before ${bell}, port closed at ${close_time#*T}, rung once, opened again at ${reopen_time#*T}"
