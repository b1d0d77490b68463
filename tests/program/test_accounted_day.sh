#!/usr/bin/env bash
# A compressed school day through the real program in which things go wrong, one after the
# other: a bell time stored in another form ("7:30:00"), the clock moved over a bell, the
# settings file removed, another program holding the timetable's write lock over a reload.
# Every bell must ring exactly once (read from the virtual device's trace) or be named in the
# bell journal with its reason, and nothing may end the program.
#
# usage: test_accounted_day.sh ZORVAT ZORVAT_NEWDB ADD_BELL HOLD_LOCK
set -euo pipefail

zorvat=${1:?path of zorvat}
newdb=${2:?path of zorvat-newdb}
add_bell=${3:?path of test_bell_handover_timetable}
hold_lock=${4:?path of hold_timetable_lock}

source "$(dirname "${BASH_SOURCE[0]}")/bell_machine.sh" accounted

day='2026-12-19'
# One short ring per bell: 150 ms.
prepare_machine 1 2 2
cp "$machine_dir/hklm.reg" "$root/hklm.reg.good"
db=$program_dir/zvt20.mdb
"$add_bell" "$db" sabt "7:30:00" "A"
"$add_bell" "$db" sabt "07:30:05" "B"
"$add_bell" "$db" sabt "07:30:14" "C"
"$add_bell" "$db" sabt "07:30:16" "D"
"$add_bell" "$db" sabt "07:30:20" "E"
"$add_bell" "$db" sabt "07:30:23" "F"

start_program_at_link_test_end "$day 07:29:58" 60
started=$(date +%s%N)
# at SECONDS: waits until that many seconds after the start.
at() {
    local wait_ns=$((started + ${1/./} * 100000000 - $(date +%s%N)))
    ((wait_ns > 0)) && sleep "$((wait_ns / 1000000000)).$(printf '%09d' $((wait_ns % 1000000000)))"
    kill -0 "$pid" 2>/dev/null || fail "the program ended at ${1} s"
}

# 07:30:00 A rings. At 07:30:03.5 the clock is moved on to 07:30:12.5: B is passed over.
at 5.5
move_clock 9
# The settings file goes before C (07:30:14) rings.
at 6.0
rm "$machine_dir/hklm.reg"
# Another program holds the timetable from 07:30:15 to 07:30:18.5: the reload after D
# (07:30:16) cannot read it.
at 8.0
"$hold_lock" "$db" 3.5 >"$root/lock.out" &
locker=$!
# E (07:30:20) rings from the list kept; the settings come back before F (07:30:23).
at 14.0
cp "$root/hklm.reg.good" "$machine_dir/hklm.reg"
at 18.0
wait "$locker" || fail "the other program could not lock the timetable"
grep -q locked "$root/lock.out" || fail "the other program never held the lock"

# Each ring window in the trace: the second its port opened and its start characters.
sessions=$(awk '
    $2 == "open" { if (opened != "") print opened, starts, rings; opened = substr($1, 12, 8); starts = rings = 0; next }
    $2 == "TX" && $3 == "30" { starts++; next }
    $2 == "CTS" && $3 == "1" { rings++; next }
    END { if (opened != "") print opened, starts, rings }
' "$trace" | awk '$2 > 0')
expected_sessions=$'07:30:00 1 1\n07:30:14 1 1\n07:30:16 1 1\n07:30:20 1 1\n07:30:23 1 1'
[[ $sessions == "$expected_sessions" ]] || fail "the bells rung, from the trace (second, start characters, rings):
$sessions
expected:
$expected_sessions"

# The journal: event and bell time of each line, in order; every bell is of this day. The
# clock's own steps (the test sets the clock) come when the clock watch looks, so they are left out.
journal=$machine_dir/bells.log
[[ -s $journal ]] || fail "no journal at $journal"
events=$(awk -F '\t' -v day="$day" '$2 != "clock" {
    bell = $3
    if (bell != "-" && sub("^" day " ", "", bell) != 1)
        bell = "another day: " bell
    print $2, bell
}' "$journal")
expected_events='start -
link-test -
bell 07:30:00
ring 07:30:00
finish 07:30:00
passed 07:30:05
bell 07:30:14
ring 07:30:14
finish 07:30:14
settings -
bell 07:30:16
ring 07:30:16
finish 07:30:16
timetable -
bell 07:30:20
ring 07:30:20
finish 07:30:20
timetable -
bell 07:30:23
ring 07:30:23
finish 07:30:23
settings -'
[[ $events == "$expected_events" ]] || fail "the journal's events:
$(cat "$journal")"
grep -q $'\tpassed\t'"$day"$' 07:30:05\t.*تجاوزت ساعة الجهاز' "$journal" || fail "the passed bell's reason is missing"
grep -q "$machine_dir/hklm.reg" <(grep $'\tsettings\t' "$journal" | head -n 1) ||
    fail "the settings problem does not name the file"
grep -q 'locked' <(grep $'\ttimetable\t' "$journal" | head -n 1) || fail "the timetable problem does not say it is locked"

echo "PASS: five bells rang once each, B was passed over and named, the settings and timetable troubles were journalled"
