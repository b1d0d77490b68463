#!/usr/bin/env bash
# The bell service run directly, as the service manager runs it, with the virtual bell device and
# its notification socket owned by this test:
#   - READY=1 comes once the first load and link test are done, with a status naming the next
#     bell; the status follows the bells;
#   - WATCHDOG=1 comes at least twice in each watchdog period;
#   - a compressed morning of two bells rings from the trace, and the journal says so; a bell
#     added to the timetable while the service watches rings at its time;
#   - the clock set forward by the test is journalled as a step, with its size;
#   - after kill -9 and a start over a bell, that bell is reported missed.
#
# usage: test_bell_service.sh BELL_SERVICE ZORVAT_NEWDB ADD_BELL NOTIFY_LISTENER
set -euo pipefail

zorvat=${1:?path of zorvat-bell-service}
newdb=${2:?path of zorvat-newdb}
add_bell=${3:?path of test_bell_handover_timetable}
notify_listener=${4:?path of notify_listener}

source "$(dirname "${BASH_SOURCE[0]}")/bell_machine.sh" service

notifications=$root/notifications
listener=
stop_listener() {
    [[ -z $listener ]] || kill "$listener" 2>/dev/null || true
}
trap 'stop_listener; cleanup' EXIT

day='2026-12-19'
prepare_machine 2 2 2
for bell in 07:30:00 07:30:03 07:30:30; do
    "$add_bell" "$program_dir/zvt20.mdb" sabt "$bell" "جرس $bell"
done

"$notify_listener" "$root/notify.sock" "$notifications" &
listener=$!
export NOTIFY_SOCKET=$root/notify.sock
export WATCHDOG_USEC=3000000
start_program_at_link_test_end "$day 07:29:57" 60

wait_until "READY=1" 10 grep -qs '^[0-9]* READY=1$' "$notifications"
ready_status=$(awk '/ READY=1$/ { ready = 1; next } ready && / STATUS=/ { sub(/^[0-9]* STATUS=/, ""); print; exit }' \
    "$notifications")
[[ $ready_status == *'الجرس التالي 07:30:00'* && $ready_status == *'نجح اختبار الجهاز على COM1'* ]] ||
    fail "the status sent with READY=1 does not name the next bell and the link test: $ready_status
$(cat "$notifications")"

wait_until "the hand-back after 07:30:03" 30 handed_back_after "$day" "07:30:03"
grep -q ' STATUS=الجرس التالي 07:30:03' "$notifications" ||
    fail "the status did not follow the bells:
$(cat "$notifications")"
# A bell added while the service watches, as the settings window of a desktop program saves it.
"$add_bell" "$program_dir/zvt20.mdb" sabt "07:30:08" "جرس أضيف"
wait_until "the hand-back after 07:30:08" 30 handed_back_after "$day" "07:30:08"
rung=$(rings_from "$day" "00:00:00")
[[ $rung == $'07:30:00 2\n07:30:03 2\n07:30:08 2' ]] || fail "the bells rung, from the trace (second, rings):
$rung"

# At least two feeds in every watchdog period of 3 s, from the first feed to now.
longest_gap=$(awk '/ WATCHDOG=1$/ { if (last != "" && $1 - last > gap) gap = $1 - last; last = $1; feeds++ }
    END { print feeds + 0, gap + 0 }' "$notifications")
read -r feeds gap <<<"$longest_gap"
((feeds >= 2 && gap <= 1500)) || fail "the watchdog was fed $feeds times, with a longest gap of $gap ms for 3000"

events=$(journal_events 1)
[[ $events == 'start -
link-test -
bell 07:30:00
ring 07:30:00
ring 07:30:00
finish 07:30:00
bell 07:30:03
ring 07:30:03
ring 07:30:03
finish 07:30:03
bell 07:30:08
ring 07:30:08
ring 07:30:08
finish 07:30:08' ]] || fail "the journal's events:
$(cat "$journal")"

# The clock set forward after the link test is a step the journal names with its size.
grep -qE $'\tclock\t-\tتغيرت ساعة الجهاز فجأة [0-9]+ ثانية إلى الأمام' "$journal" ||
    fail "the step of the clock was not journalled:
$(cat "$journal")"

# Killed with no chance to say so; started again after 07:30:30 went by.
lines_before=$(wc -l <"$journal")
kill -KILL -- "-$pid"
wait "$pid" 2>/dev/null || true
cp "$log" "$root/first-run.log"
move_clock 40
start_program_with_moving_clock "@$(($(date +%s) + clock_offset))" 60
wait_until "the second link test" 30 awk -v from="$((lines_before + 1))" 'NR >= from && /\tlink-test\t/ { found = 1 }
    END { exit !found }' "$journal"
events=$(journal_events $((lines_before + 1)))
[[ $events == 'passed 07:30:30
start -
link-test -' ]] || fail "the bell missed while the service was not running, in the journal's events:
$(cat "$journal")"
grep -q 'لم تقرع أجراس اليوم التالية لأن البرنامج لم يكن يعمل: 07:30:30' "$log" ||
    fail "the service did not say which bells it missed"
kill -0 "$pid" 2>/dev/null || fail "the service ended after its second start"
echo "PASS: READY=1 with the next bell, the watchdog fed every $gap ms at most, three bells rang twice each (one added while watching), the bell missed after kill -9 was reported"
