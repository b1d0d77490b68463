# Shared by the whole-program tests that run bells through the real program: a temporary
# program folder with its own timetable, settings that open the timer window at start with COM1
# on the virtual bell device and its trace, and the program started at a set wall clock.
#
# Source it with a short name after setting $zorvat (the program to run: zorvat, or the bell
# service) and $newdb; it sets $root, $program_dir,
# $machine_dir, $trace, $journal, $log and $pid, and cleans up on exit (KEEP_TRACE=PATH keeps the trace).
# Tests that time the program's rings set $stall_witness too (see start_stall_witness), and
# $stall from machine_stall before they judge a time with timed or heard.

root=$(mktemp -d "${TMPDIR:-/tmp}/zorvat-$1.XXXXXX")
program_dir=$root/program
machine_dir=$root/machine
trace=$root/trace.log
journal=$machine_dir/bells.log
log=$root/zorvat.log
pid=
witness=

cleanup() {
    if [[ -n $witness ]]; then
        kill -KILL "$witness" 2>/dev/null || true
        wait "$witness" 2>/dev/null || true
    fi
    if [[ -n $pid ]]; then
        # The whole group: faketime runs the program as a child of its own.
        kill -KILL -- "-$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    if [[ -n ${KEEP_TRACE:-} && -f $trace ]]; then
        cp "$trace" "$KEEP_TRACE"
    fi
    rm -rf "$root"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [[ -s $trace ]] && { echo "--- device trace ---" >&2; cat "$trace" >&2; }
    [[ -s $log ]] && { echo "--- program output ---" >&2; cat "$log" >&2; }
    exit 1
}

# prepare_machine RINGS LENGTH GAP [DEVICE]: the program folder with a new timetable, and the
# settings; COM1 is DEVICE (default: the virtual bell device with its trace).
prepare_machine() {
    mkdir -p "$program_dir" "$machine_dir" "$root/autostart" "$root/runtime"
    chmod 700 "$root/runtime"
    cp "$zorvat" "$program_dir/"
    "$newdb" "$program_dir" >/dev/null
    cat >"$machine_dir/hklm.reg" <<SETTINGS
; Zorvat machine-wide settings (HKEY_LOCAL_MACHINE)

[Software\\Zorvat]
"Test"="ddd"
"star1"="True"
"comm"="1"
"adad"="$1"
"modh"="$2"
"ftrh"="$3"

[Software\\Zorvat\\Ports]
"COM1"="${4:-virtual:trace=$trace}"
SETTINGS
}

# start_program START SECONDS: the program with its wall clock set to START, in a process group
# of its own, killed after SECONDS at the latest. Only the wall clock is set; timers keep the
# real pace.
start_program() {
    export ZORVAT_MACHINE_DIR=$machine_dir
    export ZORVAT_AUTOSTART_DIR=$root/autostart
    export XDG_RUNTIME_DIR=$root/runtime
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
    export FAKETIME_DONT_FAKE_MONOTONIC=1
    setsid timeout -s KILL "$2" faketime -f "@$1" "$program_dir/$(basename "$zorvat")" >"$log" 2>&1 &
    pid=$!
}

# start_program_with_moving_clock START SECONDS: as start_program, with a wall clock that the
# test can move while the program runs (move_clock SECONDS). The program starts just after a
# second of the real clock begins, so its seconds begin with the real ones.
clock_file=$root/clock
clock_offset=0
start_program_with_moving_clock() {
    export ZORVAT_MACHINE_DIR=$machine_dir
    export ZORVAT_AUTOSTART_DIR=$root/autostart
    export XDG_RUNTIME_DIR=$root/runtime
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
    local library
    library=$(dpkg -L libfaketime | grep '/libfaketime\.so\.1$' | head -n 1)
    local nanoseconds
    nanoseconds=$(date +%N)
    sleep "0.$(printf '%09d' $((1000000000 - 10#$nanoseconds)))"
    clock_offset=$(($(date -d "$1" +%s) - $(date +%s)))
    printf '%+ds\n' "$clock_offset" >"$clock_file"
    setsid timeout -s KILL "$2" env LD_PRELOAD="$library" FAKETIME_TIMESTAMP_FILE="$clock_file" \
        FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 "$program_dir/$(basename "$zorvat")" >"$log" 2>&1 &
    pid=$!
}

# set_clock TIME: sets the program's wall clock to TIME at the start of a real second, so its
# seconds still begin with the real ones.
set_clock() {
    local nanoseconds
    nanoseconds=$(date +%N)
    sleep "0.$(printf '%09d' $((1000000000 - 10#$nanoseconds)))"
    clock_offset=$(($(date -d "$1" +%s) - $(date +%s)))
    printf '%+ds\n' "$clock_offset" >"$clock_file.new"
    mv "$clock_file.new" "$clock_file"
}

# wait_for_link_test: waits for the journal's link-test line. The test may take seconds on a
# busy machine, and a bell that falls inside it is rightly passed over, so tests start early and
# set the clock to their bells only after it.
wait_for_link_test() {
    local waited=0
    until grep -qs $'\tlink-test\t' "$machine_dir/bells.log"; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before its link test was over"
        ((waited++ < 600)) || fail "the link test was not over in 60 s"
        sleep 0.1
    done
}

# start_program_at_link_test_end START SECONDS: the program with a moving wall clock a minute
# before START; once its link test is over, the clock is set to START. Tests time their bells from
# START, which no longer depends on how long the start and the link test take. The program is
# killed SECONDS after START, or two minutes after its start when the link test never ends.
start_program_at_link_test_end() {
    start_program_with_moving_clock "@$(($(date -d "$1" +%s) - 60))" $(($2 + 120))
    wait_for_link_test
    set_clock "$1"
}

# move_clock SECONDS: moves the program's wall clock on (or back, when negative).
move_clock() {
    clock_offset=$((clock_offset + $1))
    printf '%+ds\n' "$clock_offset" >"$clock_file.new"
    mv "$clock_file.new" "$clock_file"
}

# start_stall_witness: from now on, notes how late this machine wakes a waiting thread on any of
# its processors ($stall_witness, tests/program/stall_witness.cpp). A program's timer can be no
# more punctual than that: on a busy shared host, or a virtual machine whose processors wait for
# their host, every thread now and then wakes tens of milliseconds late, whatever its priority.
stall_file=$root/stall
start_stall_witness() {
    "${stall_witness:?path of stall_witness}" "$stall_file" &
    witness=$!
}

# machine_stall: the longest the witness has seen a thread kept waiting, in whole ms.
machine_stall() {
    cat "$stall_file" 2>/dev/null || echo 0
}

# journal_events FROM: the journal's event and bell time of each line, from line FROM on, the
# bell's day ($day) left out, but for the clock's steps, which come when the clock watch looks.
journal_events() {
    awk -F '\t' -v day="$day" -v from="$1" 'NR >= from && $2 != "clock" {
        bell = $3
        sub("^" day " ", "", bell)
        print $2, bell
    }' "$journal"
}

# ticks SETTING: the 50 ms ticks of a ring of length SETTING (modh) or a gap (ftrh): one more than
# the setting, and one for a setting below 0.
ticks() { (($1 < 0)) && echo 1 || echo $(($1 + 1)); }

# timed ACTUAL EXPECTED: a time in ms the program kept itself, from the trace. A tick is never
# early and seldom more than a few ms late, so a span may run 10 ms short (trace stamps of whole
# ms, the 1 ms start poll) and 40 ms long (a busy machine), while one tick more or less than the
# settings give (50 ms) falls outside. On top of that a span may run as long as the machine kept
# any waiting thread from running meanwhile ($stall).
timed() { (($1 >= $2 - 10 && $1 <= $2 + 40 + stall)); }

# heard ACTUAL EXPECTED: a time in ms heard from the speakers (heard_spans) beside the one the
# program gave the sound: the same but for the sound server's latency. On a busy machine the
# server may play for a while what it still holds after the program dropped it, so this is
# wider; a sound that breaks off shows as one sound too many. The sound server waits for the
# machine as the program does.
heard() { (($1 >= $2 - 60 - stall && $1 <= $2 + 150 + stall)); }

# wait_until WHAT SECONDS COMMAND...: polls COMMAND every 0.1 s while the program runs.
wait_until() {
    local what=$1 limit=$2 waited=0
    shift 2
    until "$@"; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before $what"
        ((waited++ < limit * 10)) || fail "no $what in $limit s"
        sleep 0.1
    done
}

# rings_from DAY TIME: the start characters confirmed (CTS 1) from that moment on, per port
# opening, as "second rings" lines.
rings_from() {
    awk -v from="$1T$2" '
        $1 < from { next }
        $2 == "open" { if (opened != "") print opened, rings; opened = substr($1, 12, 8); rings = 0; next }
        $2 == "CTS" && $3 == "1" { rings++ }
        END { if (opened != "") print opened, rings }
    ' "$trace" | awk '$2 > 0'
}

# handed_back_after DAY TIME: the ring's port closed and the watched one opened again since then.
handed_back_after() {
    [[ -f $trace ]] && awk -v from="$1T$2" '$1 >= from { print $2 }' "$trace" | tr '\n' ' ' |
        grep -q 'close.* open.* close.* open'
}

# traced_rings DAY FROM [UNTIL]: the rings in the trace from that time of DAY on (until UNTIL), one
# "SENT CONFIRMED OFF" line each in ms of the day: the start character that was confirmed (TX 30),
# its confirmation (CTS 1: the sound bell's sound has started by then) and the raise of DTR that
# ended the ring.
traced_rings() {
    awk -v from="$1T$2" -v until="${3:+$1T$3}" '
        function ms(stamp,   t) { split(substr(stamp, 12), t, ":"); return int((t[1] * 3600 + t[2] * 60 + t[3]) * 1000 + 0.5) }
        $1 < from || (until != "" && $1 >= until) { next }
        $2 == "TX" && $3 == "30" { sent = ms($1) }
        $2 == "CTS" && $3 == "1" { confirmed = ms($1) }
        $2 == "DTR" && $3 == "1" && confirmed != "" { print sent, confirmed, ms($1); confirmed = "" }
    ' "$trace"
}

# heard_spans RAW DAY: the stretches of sound recorded in RAW (start_recording of
# tests/support/sound_server.sh), one "START END" line each in ms of the program's DAY, as the
# device trace stamps its events. The program's clock is the real one moved by $clock_offset.
heard_spans() {
    "${sound_spans:?path of zorvat-sound-spans}" spans "$1" |
        awk -v moved="$((clock_offset - $(date -d "$2" +%s)))" '
            $1 == "origin" { origin = $2 + moved * 1000; found = 1; next }
            found { printf "%.1f %.1f\n", origin + $1, origin + $2 }
            END { exit !found }'
}
