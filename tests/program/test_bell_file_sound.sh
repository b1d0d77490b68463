#!/usr/bin/env bash
# The school's sound files after a bell, through the bell service run directly at a set clock, with
# COM1 on the virtual bell device and a sound server of its own whose null sink stands for the
# speakers; what the sink plays is recorded. Two bells of Saturday's table:
#   - 07:30:00, the rings then a file of 1.5 s: the device's trace holds its two rings of the
#     ring length and gap; the file is heard once, after the rings are over, for its length;
#   - 07:30:06, a file of 2.5 s alone: heard at the bell's second for its length, and nothing on
#     the device (no ring pulse, no start character) from the bell's second on.
# Nothing else is heard. The journal names each file with its length, and both bells finish.
#
# usage: test_bell_file_sound.sh PROGRAM ZORVAT_NEWDB ADD_BELL TIMETABLE_TOOL WRITE_WAVE
#                                SOUND_SPANS STALL_WITNESS
# PROGRAM is zorvat-bell-service, which rings at a school; the desktop program zorvat, which
# rings through the same service class when no bell service runs, passes it too.
set -euo pipefail

zorvat=${1:?path of zorvat-bell-service or zorvat}
newdb=${2:?path of zorvat-newdb}
add_bell=${3:?path of test_bell_handover_timetable}
timetable_tool=${4:?path of test_calendar_timetable}
write_wave=${5:?path of write_test_wave}
sound_spans=${6:?path of zorvat-sound-spans}
stall_witness=${7:?path of stall_witness}

here=$(dirname "${BASH_SOURCE[0]}")
source "$here/bell_machine.sh" file-sound
source "$here/../support/sound_server.sh"

recording=$root/speakers.raw
trap 'stop_recording || true; stop_sound_server; cleanup' EXIT

# Times in ms of the day: A - B rounded, and a time of day's second.
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%d", a - b + (a >= b ? 0.5 : -0.5) }'; }
second_ms() { awk -v t="$1" 'BEGIN { split(t, p, ":"); print (p[1] * 3600 + p[2] * 60 + p[3]) * 1000 }'; }

# Two rings of 7 ticks of 50 ms, 5 ticks apart.
rings=2
expected_ring=$((50 * $(ticks 6)))
expected_gap=$((50 * $(ticks 4)))
day='2026-12-19'
both_bell='07:30:00'
both_file='النشيد.wav'
both_ms=1500
alone_bell='07:30:06'
alone_file='إعلان.wav'
alone_ms=2500

prepare_machine "$rings" 6 4
mkdir -p "$machine_dir/sounds"
seconds() { awk -v ms="$1" 'BEGIN { print ms / 1000 }'; }
"$write_wave" "$machine_dir/sounds/$both_file" "$(seconds "$both_ms")"
"$write_wave" "$machine_dir/sounds/$alone_file" "$(seconds "$alone_ms")"
# Each sound belongs to its row, so each bell has a sequence number of its own.
"$add_bell" "$program_dir/zvt20.mdb" sabt "$both_bell" "الجرس ثم النشيد" 101
"$add_bell" "$program_dir/zvt20.mdb" sabt "$alone_bell" "إعلان بلا جرس" 102
"$timetable_tool" "$program_dir/zvt20.mdb" sound sabt 101 both "$both_file"
"$timetable_tool" "$program_dir/zvt20.mdb" sound sabt 102 file "$alone_file"

start_sound_server "$root/sound" || fail "no sound server"
start_recording "$recording"

start_program_at_link_test_end "$day 07:29:57" 60
start_stall_witness

# The file alone closes the watched port at its bell and opens it again once the file is over.
alone_over() {
    grep -qs $'\tfinish\t'"$day $alone_bell"$'\t' "$journal" &&
        awk -v from="${day}T${alone_bell}" '$1 >= from { print $2 }' "$trace" | tr '\n' ' ' | grep -q 'close.* open'
}
wait_until "the end of the file alone" 30 alone_over
# Anything that should not sound or ring after the bells would show here.
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the program ended after the bells"
stop_recording || fail "the recording could not be written"
stall=$(machine_stall)

# The journal: each bell handed over and finished; the rings of the first; each file named with
# its length (whole seconds, rounded up) when it starts; nothing passed.
events=$(journal_events 1)
[[ $events == "start -
link-test -
bell $both_bell
ring $both_bell
ring $both_bell
sound $both_bell
finish $both_bell
bell $alone_bell
sound $alone_bell
finish $alone_bell" ]] || fail "the journal's events:
$(cat "$journal")"
said() { awk -F '\t' -v event="$1" -v bell="$day $2" '$2 == event && $3 == bell { print $4 }' "$journal"; }
[[ $(said sound "$both_bell") == "يشغَّل الملف «${both_file}» (0:02)" &&
    $(said sound "$alone_bell") == "يشغَّل الملف «${alone_file}» (0:03)" ]] ||
    fail "the journal does not name each file with its length:
$(cat "$journal")"
[[ $(said finish "$both_bell") == "قرعت $rings من $rings" && $(said finish "$alone_bell") == 'قرعت 0 من 0' ]] ||
    fail "the bells did not finish with their rings:
$(cat "$journal")"

# The device: the first bell's rings, each of the ring length and apart by the gap, in ms of the
# day ("SENT CONFIRMED OFF"); none from the second bell's second on, not even a ring pulse.
traced=$(traced_rings "$day" "$both_bell")
(($(grep -c . <<<"$traced") == rings)) || fail "the trace holds these rings: $traced"
read -r first_sent _ < <(sed -n 1p <<<"$traced")
# The file is read before anything rings: that must not hold up the first ring.
first_ring=$((first_sent - $(second_ms "$both_bell")))
timed "$first_ring" 0 || fail "the first start character went out $first_ring ms after the bell's second"
ring_lengths=()
ring_gaps=()
previous_off=
while read -r sent confirmed off; do
    timed $((off - confirmed)) "$expected_ring" ||
        fail "a ring of $((off - confirmed)) ms, $expected_ring ms expected (the machine kept threads waiting up to $stall ms)"
    ring_lengths+=($((off - confirmed)))
    if [[ -n $previous_off ]]; then
        timed $((sent - previous_off)) "$expected_gap" ||
            fail "a gap of $((sent - previous_off)) ms between rings, $expected_gap ms expected"
        ring_gaps+=($((sent - previous_off)))
    fi
    previous_off=$off
done <<<"$traced"
rings_over=$previous_off
on_device=$(awk -v from="${day}T${alone_bell}" '$1 >= from && ($2 " " $3 == "DTR 0" || $2 == "TX" || $2 == "CTS")' \
    "$trace")
[[ -z $on_device ]] || fail "the device was driven for the file alone:
$on_device"

# The speakers: two sounds, the first file's and the second's, in ms of the program's day.
spans=$(heard_spans "$recording" "$day") || fail "the recording holds no time for its samples"
(($(grep -c . <<<"$spans") == 2)) || fail "the speakers sounded these times (ms of the day), two files expected:
$spans"
read -r both_start both_end < <(sed -n 1p <<<"$spans")
read -r alone_start alone_end < <(sed -n 2p <<<"$spans")
both_heard=$(ms "$both_end" "$both_start")
alone_heard=$(ms "$alone_end" "$alone_start")
# Heard here, idle or with both processors kept busy, the files started from 3 ms before to 8 ms
# after the program started them and lasted 1 ms less to 13 ms more than they are long; heard
# allows for a busy sound server besides.
# The first file starts when the sequence finishes, one tick after the last ring. The sink renders
# up to a block (10 ms) ahead of its clock and the trace has whole ms, so a start 20 ms before
# that tick passes, while one with or during the last ring does not; nor does one that waits.
after_rings=$(ms "$both_start" "$rings_over")
if ((after_rings < 50 - 20)) || ! heard "$after_rings" 50; then
    fail "the first file was heard $after_rings ms after the rings were over, a tick (50 ms) expected"
fi
heard "$both_heard" "$both_ms" ||
    fail "the first file sounded for $both_heard ms, $both_ms ms long (the machine kept threads waiting up to $stall ms)"
# The file alone starts at the bell's second, with nothing on the device before it; early by no
# more than the sink's block and a ms.
after_second=$(ms "$alone_start" "$(second_ms "$alone_bell")")
if ((after_second < -20)) || ! heard "$after_second" 0; then
    fail "the file alone was heard $after_second ms after its bell's second"
fi
heard "$alone_heard" "$alone_ms" ||
    fail "the file alone sounded for $alone_heard ms, $alone_ms ms long (the machine kept threads waiting up to $stall ms)"

echo "PASS: the rings from $first_ring ms after the bell's second (${ring_lengths[*]} ms, gap ${ring_gaps[*]} ms; expected $expected_ring and $expected_gap), then the first file heard $after_rings ms after them for $both_heard ms ($both_ms ms long); the file alone heard $after_second ms after its second for $alone_heard ms ($alone_ms ms long), no ring; the machine kept threads waiting up to $stall ms"
