#!/usr/bin/env bash
# One bell through the real program with COM1 on the sound bell: the program runs at a set clock
# with a sound server of its own whose null sink stands for the speakers, and what the sink plays
# is recorded. The recording must hold the configured number of rings, each of the ring length
# and apart by the gap, one for each ring the device's trace shows.
#
# usage: test_sound_bell.sh RINGS LENGTH GAP ZORVAT ZORVAT_NEWDB ADD_BELL SOUND_SPANS STALL_WITNESS
set -euo pipefail

rings=${1:?ring count}
length=${2:?ring length}
gap=${3:?gap}
zorvat=${4:?path of zorvat}
newdb=${5:?path of zorvat-newdb}
add_bell=${6:?path of test_bell_handover_timetable}
sound_spans=${7:?path of zorvat-sound-spans}
stall_witness=${8:?path of stall_witness}

here=$(dirname "${BASH_SOURCE[0]}")
source "$here/bell_machine.sh" sound
source "$here/../support/sound_server.sh"

recording=$root/speakers.raw
trap 'stop_recording || true; stop_sound_server; cleanup' EXIT

expected_ring=$((50 * $(ticks "$length")))
expected_gap=$((50 * $(ticks "$gap")))
expected_rings=$((rings < 1 ? 1 : rings))

day='2026-12-19'
bell='07:30:00'
prepare_machine "$rings" "$length" "$gap" "sound:trace=$trace"
"$add_bell" "$program_dir/zvt20.mdb" sabt "$bell" "جرس السماعات"

start_sound_server "$root/sound" || fail "no sound server"
start_recording "$recording"

start_program_at_link_test_end "$day 07:29:55" 60
start_stall_witness

# The ring window closes its port after the last ring, and the timer window opens it again.
handed_back() {
    [[ -f $trace ]] && awk -v from="${day}T${bell}" '$1 >= from { print $2 }' "$trace" | tr '\n' ' ' |
        grep -q 'close.* open.* close.* open'
}
waited=0
until handed_back; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before the bell was over"
    ((waited++ < 400)) || fail "the bell was not over in time"
    sleep 0.1
done
# Anything that should not sound after the bell would show here.
sleep 0.5
stop_recording || fail "the recording could not be written"
stall=$(machine_stall)

# Heard rings in ms of the program's day, beside the traced ones.
spans=$(heard_spans "$recording" "$day") || fail "the recording holds no time for its samples"
confirmed=$(grep -c ' CTS 1$' "$trace" || true)
((confirmed == expected_rings)) || fail "the device confirmed $confirmed rings, $expected_rings expected"
count=$(grep -c . <<<"$spans" || true)
((count == expected_rings)) || fail "the speakers sounded $count times, $expected_rings rings expected:
$spans"

# The traced rings, in ms of the day: the start character sent, the sound started (the ring
# confirmed once it has), the bell off (DTR raised).
traced=$(traced_rings "$day" "$bell")
(($(grep -c . <<<"$traced") == expected_rings)) || fail "the trace holds these rings: $traced"

lengths=()
gaps=()
previous_end=
previous_off=
while read -r start end sent sounded off; do
    ring=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%d", e - s + 0.5 }')
    timed $((off - sounded)) "$expected_ring" ||
        fail "the program rang for $((off - sounded)) ms, $expected_ring ms expected (the machine kept threads waiting up to $stall ms)"
    if ! heard "$ring" $((off - sounded)); then
        fail "a ring of $ring ms was heard, $((off - sounded)) ms rung by the program; heard $(awk \
            -v s="$start" -v e="$end" -v ts="$sounded" -v te="$off" \
            'BEGIN { printf "from %+d ms to %+d ms of the traced ring", s - ts, e - te }')"
    fi
    lengths+=("$ring")
    if [[ -n $previous_end ]]; then
        silence=$(awk -v s="$start" -v e="$previous_end" 'BEGIN { printf "%d", s - e + 0.5 }')
        timed $((sent - previous_off)) "$expected_gap" ||
            fail "the program waited $((sent - previous_off)) ms between rings, $expected_gap ms expected"
        # The silence heard also holds the time the sound takes to start again.
        heard "$silence" $((sounded - previous_off)) ||
            fail "$silence ms of silence between rings, $((sounded - previous_off)) ms in the program"
        gaps+=("$silence")
    fi
    previous_end=$end
    previous_off=$off
done < <(paste -d ' ' <(cat <<<"$spans") <(cat <<<"$traced"))

echo "PASS: the speakers rang $count times (N=$rings L=$length G=$gap): rings ${lengths[*]} ms (expected $expected_ring), silences ${gaps[*]:--} ms (expected $expected_gap); the machine kept threads waiting up to $stall ms"
