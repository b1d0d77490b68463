#!/usr/bin/env bash
# The desktop program started while the bell service rings: it attaches to the service as its
# face instead of refusing to start, and rings nothing of its own. One bell rings once, from the
# device's trace, and the journal has the service's start line only.
#
# usage: test_service_face.sh BELL_SERVICE ZORVAT ZORVAT_NEWDB ADD_BELL
set -euo pipefail

zorvat=${1:?path of zorvat-bell-service}
face_program=${2:?path of zorvat}
newdb=${3:?path of zorvat-newdb}
add_bell=${4:?path of test_bell_handover_timetable}

source "$(dirname "${BASH_SOURCE[0]}")/bell_machine.sh" face

face=
# The whole group: a KILL of the timeout alone would leave the program running after the test.
stop_face() {
    [[ -z $face ]] || { kill -KILL -- "-$face" 2>/dev/null; wait "$face" 2>/dev/null; } || true
}
trap 'stop_face; cleanup' EXIT

day='2026-12-19'
prepare_machine 2 2 2
cp "$face_program" "$program_dir/"
"$add_bell" "$program_dir/zvt20.mdb" sabt 07:30:00 "جرس الخدمة"
start_program_at_link_test_end "$day 07:29:50" 60

setsid timeout -s KILL 60 "$program_dir/$(basename "$face_program")" >"$root/face.log" 2>&1 &
face=$!
wait_until "the bell's hand-back" 30 handed_back_after "$day" "07:30:00"
kill -0 "$face" 2>/dev/null || fail "the desktop program ended while the service rang:
$(cat "$root/face.log")"
rung=$(rings_from "$day" "00:00:00")
[[ $rung == '07:30:00 2' ]] || fail "the rings, from the trace (second, rings), show another ringer:
$rung"
starts=$(grep -c $'\tstart\t' "$machine_dir/bells.log")
((starts == 1)) || fail "$starts start lines: the desktop program watched too
$(cat "$machine_dir/bells.log")"
echo "PASS: the desktop program attached to the bell service, which rang the bell's 2 rings alone"
