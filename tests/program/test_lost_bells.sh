#!/usr/bin/env bash
# Bells that the program once lost, through the real program with the virtual bell device: each
# bell must ring (the device's trace) or be named in the bell journal, and the program must not
# end while watching.
#   damaged-settings  a line of the settings file is broken while a bell is waited for: the bell
#                     rings with the last good values, the journal says so, and says so again
#                     once the file is mended
#   midnight          the clock jumps over midnight past the new day's 00:00:05 bell: the bell is
#                     journalled under its own day, and the next one rings
#   sigterm           SIGTERM in the middle of a ring: the ring line is raised last, the bell's
#                     outcome and a stop line are journalled, then the program ends
#
# usage: test_lost_bells.sh CASE ZORVAT ZORVAT_NEWDB ADD_BELL
set -euo pipefail

case_name=${1:?case}
zorvat=${2:?path of zorvat}
newdb=${3:?path of zorvat-newdb}
add_bell=${4:?path of test_bell_handover_timetable}

source "$(dirname "${BASH_SOURCE[0]}")/bell_machine.sh" "lost-$case_name"

journal=$machine_dir/bells.log
settings=$machine_dir/hklm.reg

case $case_name in
damaged-settings)
    day='2026-12-19'
    # Two short rings per bell, 250 ms each with a gap of 250 ms.
    prepare_machine 2 4 4
    cp "$settings" "$root/hklm.reg.good"
    "$add_bell" "$program_dir/zvt20.mdb" sabt "07:30:00" "A"
    "$add_bell" "$program_dir/zvt20.mdb" sabt "07:30:10" "B"
    start_program_at_link_test_end "$day 07:29:56" 60
    # A quote left open in the middle of the file, while A is waited for.
    sed -i 's/^"modh"="4"$/"modh"="4/' "$settings"
    ! cmp -s "$settings" "$root/hklm.reg.good" || fail "the settings file was not broken"
    wait_until "hand-back after A" 20 handed_back_after "$day" "07:30:00"
    grep -q $'\tsettings\t-\t.*عدد الرنات 2، مدة الرنة 4، الفترة 4، المنفذ COM1، الرنين عبر السماعات ايضا: لا' \
        "$journal" || fail "the broken settings file was not journalled with the values in use:
$(cat "$journal")"
    # Mended before B.
    cp "$root/hklm.reg.good" "$settings"
    wait_until "hand-back after B" 20 handed_back_after "$day" "07:30:10"
    rung=$(rings_from "$day" "07:30:00")
    [[ $rung == $'07:30:00 2\n07:30:10 2' ]] || fail "the bells rung, from the trace (second, rings):
$rung"
    grep -q $'\tsettings\t-\tعادت قراءة الإعدادات سليمة$' "$journal" ||
        fail "the mended settings file was not journalled:
$(cat "$journal")"
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    echo "PASS: A and B rang twice each; the broken settings file and its repair were journalled"
    ;;

midnight)
    # Saturday night into Sunday (table ahad).
    prepare_machine 1 2 2
    "$add_bell" "$program_dir/zvt20.mdb" ahad "00:00:05" "first of Sunday"
    "$add_bell" "$program_dir/zvt20.mdb" ahad "00:00:30" "second of Sunday"
    start_program_at_link_test_end "2026-12-19 23:59:50" 60
    sleep 2
    # On over midnight, past the new day's first bell.
    move_clock 20
    wait_until "passed line of 00:00:05" 10 grep -qs $'\tpassed\t2026-12-20 00:00:05\t' "$journal"
    grep -q $'\tpassed\t2026-12-20 00:00:05\tتجاوزت ساعة الجهاز' "$journal" ||
        fail "the bell passed over midnight has no reason:
$(cat "$journal")"
    wait_until "hand-back after 00:00:30" 40 handed_back_after "2026-12-20" "00:00:30"
    rung=$(rings_from "2026-12-19" "23:59:50")
    [[ $rung == '00:00:30 1' ]] || fail "the bells rung, from the trace (second, rings):
$rung"
    echo "PASS: the bell of 00:00:05 passed over midnight was journalled under its day; 00:00:30 rang"
    ;;

sigterm)
    day='2026-12-19'
    # Three rings of 1.05 s with gaps of 2.55 s: the signal comes during the first.
    prepare_machine 3 20 50
    "$add_bell" "$program_dir/zvt20.mdb" sabt "07:30:00" "A"
    start_program_at_link_test_end "$day 07:29:57" 60
    ringing() {
        [[ -f $trace ]] && awk -v from="${day}T07:30:00" '$1 >= from && $2 == "CTS" && $3 == "1"' "$trace" | grep -q .
    }
    wait_until "first ring" 10 ringing
    sleep 0.3
    program=$(pgrep -s "$pid" -x zorvat) || fail "the program's process was not found"
    kill -TERM "$program"
    waited=0
    while kill -0 "$program" 2>/dev/null; do
        ((waited++ < 50)) || fail "the program did not end within 5 s of SIGTERM"
        sleep 0.1
    done
    events=$(awk -v from="${day}T07:30:00" '$1 >= from { print $2 ($3 == "" ? "" : " " $3) }' "$trace")
    [[ $(tail -n 1 <<<"$events") == 'close' ]] || fail "the port was not closed last:
$events"
    [[ $(grep '^DTR' <<<"$events" | tail -n 1) == 'DTR 1' ]] || fail "DTR was not raised last:
$events"
    [[ $(grep -c '^CTS 1' <<<"$events") == 1 ]] || fail "more than the first ring sounded:
$events"
    tail -n 2 "$journal" | head -n 1 |
        grep -q $'\tclosed\t2026-12-19 07:30:00\tانتهى البرنامج بالإشارة SIGTERM قبل نهاية الجرس، قرعت 1 من 3$' ||
        fail "the bell's outcome is not journalled:
$(cat "$journal")"
    tail -n 1 "$journal" | grep -q $'\tstop\t-\tانتهى البرنامج بالإشارة SIGTERM' || fail "no stop line:
$(cat "$journal")"
    echo "PASS: SIGTERM during the first ring raised DTR, closed the port, journalled the outcome and a stop line"
    ;;

*)
    fail "unknown case $case_name"
    ;;
esac
