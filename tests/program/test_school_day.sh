#!/usr/bin/env bash
# A short school day through the real program, whose clock is set a few seconds before the first
# of three bells once its link test is over, with the timer window at start and COM1 on the
# virtual bell device. Each bell must ring exactly once, from a ring window of its own, with the
# configured number of rings and ring lengths; after the last bell the timer window must have its
# port again and nothing more may ring. Everything is read from the virtual device's trace.
#
# usage: test_school_day.sh ZORVAT ZORVAT_NEWDB ADD_BELL STALL_WITNESS
#
# The ring parameters and the spacing of the bells can be set for a run by hand; the ring
# lengths and gaps measured are printed either way:
#   RING_COUNT, RING_LENGTH, RING_GAP   the settings adad, modh, ftrh (default 2, 2, 2)
#   BELL_SPACING                        seconds from one bell to the next (default 3)
#   KEEP_TRACE                          a path to copy the device trace to
set -euo pipefail

zorvat=${1:?path of zorvat}
newdb=${2:?path of zorvat-newdb}
add_bell=${3:?path of test_bell_handover_timetable}
stall_witness=${4:?path of stall_witness}

rings=${RING_COUNT:-2}
length=${RING_LENGTH:-2}
gap=${RING_GAP:-2}
spacing=${BELL_SPACING:-3}

# A Saturday (table sabt). The clock is set to the start once the link test is over.
day='2026-12-19'
start="$day 07:29:55"
first_bell_second=$(((7 * 60 + 30) * 60))
bells=()
for i in 0 1 2; do
    s=$((first_bell_second + i * spacing))
    bells+=("$(printf '%02d:%02d:%02d' $((s / 3600)) $((s / 60 % 60)) $((s % 60)))")
done

source "$(dirname "${BASH_SOURCE[0]}")/bell_machine.sh" day

expected_ring=$((50 * $(ticks "$length")))
expected_gap=$((50 * $(ticks "$gap")))
expected_rings=$((rings < 1 ? 1 : rings))

prepare_machine "$rings" "$length" "$gap"
for i in 0 1 2; do
    "$add_bell" "$program_dir/zvt20.mdb" sabt "${bells[i]}" "الجرس رقم $((i + 1))"
done

start_program_at_link_test_end "$start" $((40 + 3 * spacing))
start_stall_witness

# From the last bell's second on: the timer window closes its port, the ring window opens and
# closes it, the timer window opens it again.
last_bell=${bells[2]}
last_handed_back() {
    [[ -f $trace ]] && awk -v from="${day}T${last_bell}" '$1 >= from { print $2 }' "$trace" | tr '\n' ' ' |
        grep -q 'close.* open.* close.* open'
}

waited=0
until last_handed_back; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before the last bell was handed back"
    ((waited++ < 10 * (30 + 3 * spacing))) || fail "the port was not handed back after the last bell"
    sleep 0.1
done
# Time for anything that should not happen: another ring after the hand-back.
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended after the last bell"
stall=$(machine_stall)

# One line per opening of the port, in order:
#   open-stamp close-stamp start-characters ring-spans gaps
# ring spans: milliseconds from CTS 1 to the raise of DTR that ends the ring; gaps: milliseconds
# from that raise to the next start character ("-" when none). A port still open has close "-".
sessions=$(awk '
    function ms(stamp,   p) {
        split(substr(stamp, 12), p, /[:.]/)
        return ((p[1] * 60 + p[2]) * 60 + p[3]) * 1000 + p[4]
    }
    function flush() {
        if (opened != "")
            print opened, (closed == "" ? "-" : closed), starts, (spans == "" ? "-" : spans), (gaps == "" ? "-" : gaps)
        opened = closed = spans = gaps = ""; starts = 0; ringing = 0; ended = -1
    }
    $2 == "open" { flush(); opened = $1; next }
    $2 == "close" { closed = $1; next }
    $2 == "TX" && $3 == "30" {
        starts++
        if (ended >= 0) { gaps = gaps (gaps == "" ? "" : ",") (ms($1) - ended); ended = -1 }
        next
    }
    $2 == "CTS" && $3 == "1" { ringing = ms($1); next }
    $2 == "DTR" && $3 == "1" && ringing {
        spans = spans (spans == "" ? "" : ",") (ms($1) - ringing); ringing = 0; ended = ms($1); next
    }
    END { flush() }
' "$trace")

ring_sessions=$(awk '$3 > 0' <<<"$sessions")
(($(wc -l <<<"$ring_sessions") == 3)) || fail "expected three ring windows, the port was rung from:
$ring_sessions"

report=()
for i in 0 1 2; do
    read -r opened closed starts spans gaps < <(sed -n "$((i + 1))p" <<<"$ring_sessions")
    bell=${bells[i]}
    [[ $opened == "${day}T${bell}."* ]] || fail "bell ${bell}: its ring window opened the port at ${opened#*T}"
    [[ $closed != - ]] || fail "bell ${bell}: the ring window never closed the port"
    IFS=, read -r -a span_list <<<"$spans"
    [[ $spans != - && ${#span_list[@]} == "$expected_rings" ]] ||
        fail "bell ${bell}: rings of ${spans} ms where $expected_rings rings were expected"
    ((starts == expected_rings)) || fail "bell ${bell}: $starts start characters for $expected_rings rings"
    for span in "${span_list[@]}"; do
        timed "$span" "$expected_ring" ||
            fail "bell ${bell}: a ring of $span ms, expected $expected_ring ms (the machine kept threads waiting up to $stall ms)"
    done
    gap_list=()
    [[ $gaps == - ]] || IFS=, read -r -a gap_list <<<"$gaps"
    ((${#gap_list[@]} == expected_rings - 1)) || fail "bell ${bell}: gaps $gaps"
    for g in "${gap_list[@]}"; do
        timed "$g" "$expected_gap" ||
            fail "bell ${bell}: a gap of $g ms, expected $expected_gap ms (the machine kept threads waiting up to $stall ms)"
    done
    report+=("bell ${bell}: rings ${spans} ms, gaps ${gaps} ms")
done

# After the last ring window the timer window's port is open again, and nothing more rings.
last_ring_line=$(awk '$3 > 0 { n = NR } END { print n }' <<<"$sessions")
after=$(tail -n +"$((last_ring_line + 1))" <<<"$sessions")
[[ -n $after ]] || fail "the timer window's port was not opened again after the last bell"
read -r reopened reclosed restarts _ <<<"$after"
[[ $(wc -l <<<"$after") == 1 && $reclosed == - && $restarts == 0 ]] ||
    fail "after the last bell the port was not left open and quiet:
$after"

echo "PASS: three bells rang once each (N=$rings L=$length G=$gap, expected rings of ${expected_ring} ms and gaps of ${expected_gap} ms); timer window's port open again at ${reopened#*T}; the machine kept threads waiting up to $stall ms"
printf '  %s\n' "${report[@]}"
