#!/usr/bin/env bash
# The school's calendar and a bell rung by hand, through the real program: started on a Friday
# evening that the calendar makes a day off, it must ring nothing, though Friday's table holds a
# bell (the day off typed as 9 Rajab 1448, which is that Friday in Umm al-Qura, the reckoning of
# settings that name none, and the Saturday in the tabular one); past midnight the Saturday is a day of the exam timetable, which must ring its own times
# and not Saturday's; then zorvat-ring asks for a bell now, which must ring like any other. The
# virtual device's trace and the bell journal show all of it.
#
# usage: test_calendar_day.sh ZORVAT ZORVAT_NEWDB ADD_BELL ADD_CALENDAR ZORVAT_RING
set -euo pipefail

zorvat=${1:?path of zorvat}
newdb=${2:?path of zorvat-newdb}
add_bell=${3:?path of test_bell_handover_timetable}
add_calendar=${4:?path of test_calendar_timetable}
ring_now=${5:?path of zorvat-ring}

source "$(dirname "${BASH_SOURCE[0]}")/bell_machine.sh" calendar

# One short ring per bell: 150 ms.
prepare_machine 1 2 2
db=$program_dir/zvt20.mdb
"$add_bell" "$db" qamah "23:59:58" "friday"
"$add_bell" "$db" sabt "00:00:02" "saturday"
"$add_calendar" "$db" timetable "اختبارات" "00:00:01" "بداية الاختبار" "00:00:03" "نهاية الاختبار"
ZORVAT_MACHINE_DIR=$machine_dir "$add_calendar" "$db" dayoff 1448/07/09 1448/07/09 "يوم المعلم"
"$add_calendar" "$db" special 2026-12-19 2026-12-21 "اختبارات" "اختبارات نهاية الفصل"

# The clock reaches Friday's bell only after the link test, however long that takes.
start_program_at_link_test_end "2026-12-18 23:59:55" 40

# Each ring window in the trace: the second its port opened, its start characters and rings.
ring_sessions() {
    [[ -f $trace ]] || return 0
    awk '
        $2 == "open" { if (opened != "") print opened, starts, rings; opened = substr($1, 12, 8); starts = rings = 0; next }
        $2 == "TX" && $3 == "30" { starts++; next }
        $2 == "CTS" && $3 == "1" { rings++; next }
        END { if (opened != "") print opened, starts, rings }
    ' "$trace" | awk '$2 > 0'
}

# The timer window has its port again after the ring window of the Nth ring session.
handed_back_after() {
    [[ -f $trace ]] && awk -v n="$1" '
        $2 == "open" { opens++ }
        $2 == "TX" && $3 == "30" && !counted[opens]++ { sessions++ }
        $2 == "open" && sessions == n && opens > last[n] { found = 1 }
        $2 == "close" { last[sessions] = opens }
        END { exit !found }
    ' "$trace"
}

wait_for() {
    local what=$1 waited=0
    shift
    until "$@"; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for $what"
        ((waited++ < 250)) || fail "no $what"
        sleep 0.1
    done
}

wait_for "hand-back after the exam timetable's second bell" handed_back_after 2

status=0
"$ring_now" "تدريب الاخلاء" >"$root/ring.out" 2>&1 || status=$?
((status == 0)) || fail "zorvat-ring ended with $status: $(cat "$root/ring.out")"
wait_for "hand-back after the bell rung by hand" handed_back_after 3
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the program ended after the bell rung by hand"

sessions=$(ring_sessions)
read -r -d '' expected_scheduled <<'EXPECTED' || true
00:00:01 1 1
00:00:03 1 1
EXPECTED
[[ $(head -n 2 <<<"$sessions") == "$expected_scheduled" && $(wc -l <<<"$sessions") == 3 ]] ||
    fail "the bells rung, from the trace (second, start characters, rings):
$sessions
expected the exam timetable's 00:00:01 and 00:00:03, then one rung by hand"
read -r manual_second manual_starts manual_rings < <(tail -n 1 <<<"$sessions")
[[ $manual_starts == 1 && $manual_rings == 1 ]] ||
    fail "the bell rung by hand: $manual_second $manual_starts $manual_rings"

# The journal names the bell rung by hand as such (at the second it was asked, with no time of
# the timetable), and nothing of Friday's or Saturday's tables.
journal=$machine_dir/bells.log
[[ -s $journal ]] || fail "no journal at $journal"
grep -qP " ${manual_second}\.\d{3}\tmanual\t-\tتدريب الاخلاء$" "$journal" || fail "no manual ring in the journal:
$(cat "$journal")"
if grep -qP "\t(bell|passed)\t[0-9-]+ (23:59:58|00:00:02)\t" "$journal"; then
    fail "a weekday table's bell reached the journal:
$(cat "$journal")"
fi

echo "PASS: the day off rang nothing; the exam day rang 00:00:01 and 00:00:03, not Saturday's 00:00:02; the bell rung by hand at $manual_second"
