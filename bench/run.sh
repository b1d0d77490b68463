#!/usr/bin/env bash
# Benchmarks of the bell program, run on the real binary from the build of scripts/build.sh:
#   1. bell latency: start of a bell's second to the first start character "0" (TX 30)
#   2. cost of watching: scheduler run time while the timer window waits with no bell due, as a
#      share of one core, beside the baseline's scheduler waiting with no bell due and beside
#      floors, all in the same windows: a bare 1 ms Qt timer, and a bare Qt timer aimed at each
#      next wall-clock second (alone and in a widget application)
#   3. memory: peak resident size over a day of bells, and its growth from bell to bell, beside a
#      bare widget window's resident size
#   4. ring exactness: ring length (first rings too), gap and ring period against their ticks
#   5. start-up: process start to the first paint of the first window (under Xvfb), beside a bare
#      widget window started in the same run, and the resident size once the window is up; the
#      timer window alone, the settings window, and the face (the timer window of a program that
#      finds the bell service ringing and shows it)
#   6. settings read: one read of a setting from a settings file of 1 MB
#   7. the bell through the speakers: sound start after the bell's second, sound length and the
#      silence between rings, from a recording of a private sound server's null sink beside the
#      device trace of the same bells (COM1 on the sound bell, and the virtual device with the
#      speakers ringing too)
#   8. the bell service (zorvat-bell-service) as the service manager runs it: start to READY=1
#      less the link test's wait, the share of a core while it watches, and its resident size
#      over a day of bells
# beside the same figures of a cron-style baseline job (bench/baseline). Figures 1 and 4 are
# taken twice: on the machine as it is ("quiet") and with every core kept busy by a bounded CPU
# burner that the bench starts ("busy"). The program runs offscreen with COM1 on the virtual bell
# device, whose trace gives every time; faketime sets its clock to a Saturday morning so the
# bells fall where the timetable puts them. About eighteen minutes in all. These are
# measurements, never a pass or fail: the exit status only says whether the runs could be made.
#
# usage: bash bench/run.sh [startup] [idle] [day] [rings] [settings] [sound] [service]
#        (all when none is named)
# What is built first, from BENCH_BUILD:
#   full   (the default) scripts/install-deps.sh, then the full build of scripts/build.sh (when
#          that fails, only what the named parts run)
#   parts  no installer; only what the named parts run is built (the targets bench-PART)
#   none   no installer and no build: the programs of an earlier build, as they are
# Sizes, from the environment: BENCH_STARTS=10 BENCH_IDLE_SECONDS=60 BENCH_BELLS=100
# BENCH_RING_BELLS=3 BENCH_BASELINE_BELLS=30 BENCH_SOUND_BELLS=3; BENCH_LOADS="quiet busy" (either
# or both). BENCH_KEEP=1 keeps the work folder (traces, samples, recordings).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
export BUILD_DIR=$build_dir

starts=${BENCH_STARTS:-10}
idle_seconds=${BENCH_IDLE_SECONDS:-60}
day_bells=${BENCH_BELLS:-100}
ring_bells=${BENCH_RING_BELLS:-3}
baseline_bells=${BENCH_BASELINE_BELLS:-30}
loads=${BENCH_LOADS:-quiet busy}
sound_bells=${BENCH_SOUND_BELLS:-3}

parts=("$@")
((${#parts[@]})) || parts=(startup idle day rings settings sound service)
for part in "${parts[@]}"; do
    [[ $part =~ ^(startup|idle|day|rings|settings|sound|service)$ ]] || {
        echo "bench: unknown part '$part' (startup, idle, day, rings, settings, sound, service)" >&2
        exit 2
    }
done
wanted() { [[ " ${parts[*]} " == *" $1 "* ]]; }
build_mode=${BENCH_BUILD:-full}
[[ $build_mode =~ ^(full|parts|none)$ ]] || {
    echo "bench: BENCH_BUILD is full, parts or none, not '$build_mode'" >&2
    exit 2
}

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvat-bench.XXXXXX")
results=$work/results
: >"$results"
children=()
cleanup() {
    local child grandchild grandchildren
    for child in "${children[@]}"; do
        # faketime does not pass a signal on to the program it started.
        read -r -a grandchildren 2>/dev/null <"/proc/$child/task/$child/children" || grandchildren=()
        for grandchild in "${grandchildren[@]}"; do
            kill -TERM "$grandchild" 2>/dev/null || true
        done
        kill -TERM "$child" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    if [[ ${BENCH_KEEP:-0} == 1 ]]; then
        echo "bench: work folder kept: $work" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

say() { printf 'bench: %s\n' "$*" >&2; }
fail() {
    say "$*"
    exit 1
}
record() { printf '%s=%s\n' "$1" "$2" >>"$results"; }
result() { sed -n "s/^$1=//p" "$results" | tail -n 1; }

case $build_mode in
full)
    bash "$root/scripts/install-deps.sh"
    say "building in $build_dir"
    if ! bash "$root/scripts/build.sh" >"$work/build.log" 2>&1; then
        # Something the benchmarks do not run (a test, say) may not build; what they run may.
        say "the full build failed (see below); building only what the benchmarks run"
        grep -m 5 -E 'error|Error' "$work/build.log" >&2 || true
        bash "$root/scripts/build.sh" "${parts[@]/#/bench-}" >"$work/build-bench.log" 2>&1 || {
            cat "$work/build-bench.log" >&2
            fail "the build failed"
        }
    fi
    ;;
parts)
    say "building in $build_dir only what ${parts[*]} run"
    bash "$root/scripts/build.sh" "${parts[@]/#/bench-}" >"$work/build.log" 2>&1 || {
        cat "$work/build.log" >&2
        fail "the build failed"
    }
    ;;
none) say "no build: the programs in $build_dir as they are" ;;
esac
zorvat=$build_dir/bin/zorvat
newdb=$build_dir/bin/zorvat-newdb
timetable=$build_dir/bench/zorvat-bench-timetable
ptytrace=$build_dir/bench/zorvat-bench-ptytrace
firstmap=$build_dir/bench/zorvat-bench-firstmap
emptytick=$build_dir/bench/zorvat-bench-emptytick
barewindow=$build_dir/bench/zorvat-bench-barewindow
settings_reader=$build_dir/bench/zorvat-bench-settings
sound_spans=$build_dir/bin/zorvat-sound-spans
bell_service=$build_dir/bin/zorvat-bell-service
notify_listener=$build_dir/bin/notify_listener
# What the named parts run (zorvat-bench-firstmap may be missing: start-up is then left out).
required=()
if wanted startup || wanted idle || wanted day || wanted rings || wanted sound; then
    required+=("$zorvat" "$newdb" "$timetable")
fi
if wanted startup || wanted day; then required+=("$barewindow"); fi
if wanted idle; then required+=("$ptytrace" "$emptytick"); fi
if wanted settings; then required+=("$settings_reader"); fi
if wanted sound; then required+=("$sound_spans"); fi
if wanted service; then required+=("$bell_service" "$notify_listener" "$newdb" "$timetable"); fi
for program in "${required[@]}"; do
    [[ -x $program ]] || fail "missing $program$([[ $build_mode == none ]] && echo " (BENCH_BUILD=none: build it first)")"
done

# One clock and one text form for everything: trace lines are in local time, so local is UTC.
export TZ=UTC LC_ALL=C.UTF-8 LANG=C.UTF-8
export QT_QPA_PLATFORM=offscreen
# faketime moves the wall clock only; the program's timers keep the real pace.
export FAKETIME_DONT_FAKE_MONOTONIC=1
clock_ticks=$(getconf CLK_TCK)

# A Saturday: the bells go into the table sabt.
bell_day=2026-12-19

# ---------------------------------------------------------------------------------------------
# Tools

# Seconds since the epoch as a decimal, and whole microseconds.
now_seconds() { printf '%s\n' "${EPOCHREALTIME/,/.}"; }
now_micros() { printf '%s\n' "${EPOCHREALTIME//[!0-9]/}"; }
epoch_of() { date -d "$1" +%s; }
clock_text() { date -d "@$1" +%H:%M:%S; }

# sleep_until EPOCH_SECONDS (a decimal, on the real clock)
sleep_until() {
    local left
    left=$(awk -v t="$1" -v n="$(now_seconds)" 'BEGIN { d = t - n; printf "%.3f", (d > 0 ? d : 0) }')
    sleep "$left"
}

# wait_for SECONDS COMMAND...: true as soon as COMMAND succeeds, false when time runs out.
wait_for() {
    local tenths=$(($1 * 10))
    shift
    until "$@"; do
        ((tenths-- > 0)) || return 1
        sleep 0.1
    done
}

# User and system CPU of a process (clock ticks); with "children", of its ended children.
cpu_ticks() {
    local stat
    stat=$(<"/proc/$1/stat")
    # The fields after the command name: state is the first, utime the 12th.
    read -r -a fields <<<"${stat##*) }"
    if [[ ${2:-} == children ]]; then
        echo $((fields[13] + fields[14]))
    else
        echo $((fields[11] + fields[12]))
    fi
}

# Scheduler run time of a process, all its threads, in ns (/proc/PID/task/*/schedstat).
run_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%d\n", ns }'
}

# The resident memory a process has of its own (heap, stacks; not the pages of its libraries and
# files, which the page cache shares), in MB.
anonymous_mb() {
    awk '$1 == "RssAnon:" { printf "%.1f", $2 / 1024 }' "/proc/$1/status"
}

# Resident and peak resident size (kB) of a process: "rss hwm".
memory_kb() {
    awk '$1 == "VmRSS:" { rss = $2 } $1 == "VmHWM:" { hwm = $2 } END { print rss, hwm }' "/proc/$1/status"
}

# stats FILE [DECIMALS]: "count median p95 min max" of the numbers in FILE (nearest-rank 95th
# percentile), with one decimal unless told (shares of a core far below 1 % need four).
stats() {
    sort -g "$1" | awk -v d="${2:-1}" '
        { v[++n] = $1 }
        END {
            if (n == 0) { print 0, "-", "-", "-", "-"; exit }
            median = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
            rank = int(0.95 * n); if (rank < 0.95 * n) rank++
            f = "%." d "f"
            printf "%d " f " " f " " f " " f "\n", n, median, v[rank], v[1], v[n]
        }'
}

# The awk function that turns a trace stamp "YYYY-MM-DDTHH:MM:SS.mmm" (UTC) into epoch ms.
read -r -d '' trace_time_awk <<'EOF' || true
function stamp_ms(s,    y, m, d, era, yoe, doy, doe) {
    y = substr(s, 1, 4) + 0; m = substr(s, 6, 2) + 0; d = substr(s, 9, 2) + 0
    if (m <= 2) y--
    era = int(y / 400); yoe = y - era * 400
    doy = int((153 * (m > 2 ? m - 3 : m + 9) + 2) / 5) + d - 1
    doe = yoe * 365 + int(yoe / 4) - int(yoe / 100) + doy
    return (era * 146097 + doe - 719468) * 86400000 + substr(s, 12, 2) * 3600000 \
        + substr(s, 15, 2) * 60000 + substr(s, 18, 2) * 1000 + substr(s, 21, 3)
}
EOF

# latencies BELLS TRACE EVENT: for each bell (epoch seconds, one a line) the ms from the start
# of its second to the first EVENT ("TX 30", "close") before the next bell, or nothing.
latencies() {
    awk -v event="$3" "$trace_time_awk"'
        FNR == NR { bell[++bells] = $1 * 1000; next }
        { t[++lines] = stamp_ms($1); e[lines] = ($3 == "" ? $2 : $2 " " $3) }
        END {
            for (k = 1; k <= bells; k++) {
                until_ms = k < bells ? bell[k + 1] : bell[k] + 60000
                for (i = 1; i <= lines; i++) {
                    if (t[i] >= bell[k] && t[i] < until_ms && e[i] == event) {
                        printf "%d\n", t[i] - bell[k]
                        break
                    }
                }
            }
        }' "$1" "$2"
}

# A program folder with the program and an empty timetable, settings and autostart folders.
# new_instance NAME STAR1 RINGS LENGTH GAP [DEVICE [SETTING_LINES]]: COM1 is DEVICE (default: the
# virtual bell device with its trace in NAME/trace.log); SETTING_LINES go under Software\Zorvat.
new_instance() {
    local dir=$work/$1
    local device=${6:-virtual:trace=$dir/trace.log}
    mkdir -p "$dir/program" "$dir/machine" "$dir/autostart" "$dir/runtime"
    chmod 700 "$dir/runtime"
    cp "$zorvat" "$dir/program/zorvat"
    "$newdb" "$dir/program" >/dev/null
    cat >"$dir/machine/hklm.reg" <<EOF
; Zorvat machine-wide settings (HKEY_LOCAL_MACHINE)

[Software\\Zorvat]
"Test"="ddd"
"star1"="$2"
"comm"="1"
"adad"="$3"
"modh"="$4"
"ftrh"="$5"
${7:-}
[Software\\Zorvat\\Ports]
"COM1"="$device"
EOF
}

# launch NAME FAKE_START: starts the instance's program with its clock at FAKE_START
# ("YYYY-MM-DD HH:MM:SS", UTC). Sets pid (the program's process) and offset: the program's
# clock reads the real clock plus offset seconds, exactly, so the bench knows its time.
launch() {
    local dir=$work/$1 wrapper
    offset=$(($(epoch_of "$2") - $(now_micros) / 1000000))
    ZORVAT_MACHINE_DIR=$dir/machine ZORVAT_AUTOSTART_DIR=$dir/autostart XDG_RUNTIME_DIR=$dir/runtime \
        faketime -f "$(printf '%+d' "$offset")" "$dir/program/zorvat" >"$dir/zorvat.log" 2>&1 &
    wrapper=$!
    children+=("$wrapper")
    faketime_child "$wrapper" || fail "$1: the program did not start"
}

# faketime_child WRAPPER: faketime starts its program as its child and waits for it; sets pid
# to that child.
faketime_child() {
    pid=
    # Up to 10 s: with every core busy the fork may come late.
    for _ in $(seq 500); do
        pid=$(awk '{ print $1 }' "/proc/$1/task/$1/children" 2>/dev/null || true)
        [[ -n $pid ]] && break
        sleep 0.02
    done
    [[ -n $pid ]] || return 1
    children+=("$pid")
}

stop_program() {
    kill -TERM "$1" 2>/dev/null || true
    wait_for 5 eval "! kill -0 $1 2>/dev/null" || kill -KILL "$1" 2>/dev/null || true
}

# The link test at the load has had its answer: the tick runs from here on (1.5 s later).
link_tested() { grep -q ' RX ' "$1" 2>/dev/null; }

bells_file() {
    local name=$1 first=$2 spacing=$3 count=$4 k
    for ((k = 0; k < count; k++)); do
        echo $((first + k * spacing))
    done >"$work/$name.bells"
}

# ---------------------------------------------------------------------------------------------
# 5. Start-up: from just before the process is created to the first paint of its first window,
# seen from a private Xvfb by zorvat-bench-firstmap (the X server's Damage extension reports the
# first drawing into a mapped window; the map itself is reported beside it). The timer window
# (star1 True, a school's daily start) and the settings window (star1 False) are timed apart,
# each start with a fresh settings folder, so no lock of an earlier start is in the way. The
# floor is zorvat-bench-barewindow, a widget application with one plain window, started in turn
# with them, so that the same load bears on all three; each series begins with one start that
# is not counted (the first start after other work reads the libraries from a cold cache).
# One second after each paint the resident size is read, and the last start's memory map is
# kept: it says where the program's resident size beyond the bare window's goes.

# smaps_by_mapping SMAPS: "KB NAME" per mapped file (its base name) or kind of anonymous memory.
smaps_by_mapping() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / {
            name = "[anonymous]"
            if (NF >= 6) {
                name = $6
                for (i = 7; i <= NF; i++) name = name " " $i
                if (name ~ /^\/SYSV|^\/memfd:|\/dev\/shm\//) name = "[shared with the X server]"
                else if (name ~ /^\//) { sub(/.*\//, "", name) }
                else if (name == "[heap]" || name ~ /^\[stack|^\[anon/) name = "[anonymous]"
            }
            next
        }
        $1 == "Rss:" { kb[name] += $2 }
        END { for (n in kb) if (kb[n] > 0) print kb[n], n }' "$1" | sort -k1,1nr
}

part_startup() {
    if [[ ! -x $firstmap ]]; then
        say "start-up: no zorvat-bench-firstmap (the xcb or xcb-damage library was missing at build time); left out"
        return
    fi
    say "start-up: ${starts} starts of each window and of a bare widget window under Xvfb"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    local xvfb=$!
    children+=("$xvfb")
    wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
    local display
    display=:$(head -n 1 "$work/display")

    local window star1 dir i line
    for window in timer settings; do
        [[ $window == timer ]] && star1=True || star1=False
        new_instance "startup-$window" "$star1" 3 20 50
        dir=$work/startup-$window
        # A bell late in every day, so the timer window opens on a day with a bell ahead.
        "$timetable" "$dir/program/zvt20.mdb" all 23:59:59
        mv "$dir/machine/hklm.reg" "$dir/hklm.reg"
    done
    # The face: the timer window of a program that finds the bell service ringing and shows it.
    new_instance startup-face True 3 20 50
    dir=$work/startup-face
    "$timetable" "$dir/program/zvt20.mdb" all 23:59:59
    cp "$bell_service" "$dir/program/"
    ZORVAT_MACHINE_DIR=$dir/machine "$dir/program/zorvat-bell-service" >"$dir/service.log" 2>&1 &
    local face_service=$!
    children+=("$face_service")
    wait_for 10 test -S "$dir/machine/zorvat-bell-service.socket" || fail "start-up: the bell service did not listen"
    for window in bare timer settings face; do : >"$work/startup-$window.starts"; done
    for ((i = 0; i <= starts; i++)); do
        for window in bare timer settings face; do
            if [[ $window == bare ]]; then
                line=$(DISPLAY=$display QT_QPA_PLATFORM=xcb "$firstmap" --settle 1000 \
                    --smaps "$work/startup-bare.smaps" 10000 "$barewindow" || true)
            else
                dir=$work/startup-$window
                # The face's machine folder is the running service's.
                [[ $window == face ]] ||
                    { rm -rf "$dir/machine" && mkdir "$dir/machine" && cp "$dir/hklm.reg" "$dir/machine/"; }
                line=$(DISPLAY=$display QT_QPA_PLATFORM=xcb ZORVAT_MACHINE_DIR=$dir/machine \
                    ZORVAT_AUTOSTART_DIR=$dir/autostart XDG_RUNTIME_DIR=$dir/runtime \
                    "$firstmap" --settle 1000 --smaps "$work/startup-$window.smaps" 10000 "$dir/program/zorvat" || true)
            fi
            if [[ ! $line =~ ^[0-9.]+\ [0-9.-]+\ [0-9.-]+\ [0-9-]+\ [0-9-]+$ ]]; then
                say "start-up $i ($window): $line"
            elif ((i > 0)); then
                echo "$line" >>"$work/startup-$window.starts"
            fi
        done
    done
    kill -TERM "$xvfb" "$face_service" 2>/dev/null || true
    wait "$xvfb" "$face_service" 2>/dev/null || true

    local column figure
    for window in bare timer settings face; do
        column=1
        for figure in paint map cpu; do
            awk -v c=$column '{ print $c }' "$work/startup-$window.starts" >"$work/startup-$window-$figure.ms"
            record "startup_${figure}_$window" "$(stats "$work/startup-$window-$figure.ms")"
            ((++column))
        done
        awk '{ print $4 / 1024 }' "$work/startup-$window.starts" >"$work/startup-$window-rss.mb"
        record "startup_rss_$window" "$(stats "$work/startup-$window-rss.mb")"
        awk '{ print $5 / 1024 }' "$work/startup-$window.starts" >"$work/startup-$window-hwm.mb"
        record "startup_hwm_$window" "$(stats "$work/startup-$window-hwm.mb")"
        [[ -s $work/startup-$window.smaps ]] && smaps_by_mapping "$work/startup-$window.smaps" >"$work/startup-$window.mapping"
    done
}

# ---------------------------------------------------------------------------------------------
# 2. Cost of watching, the same way for the program and the baseline: each waits with its next
# bell an hour away, and the scheduler run time of all its threads (/proc/PID/task/*/schedstat,
# in ns) is taken over the same windows of 10 s, beside the floors over those windows. For the
# program that is the timer window with its tick running; for the baseline, its scheduler
# (bell-timer.sh) with one bell an hour ahead. What a bell costs the baseline is its job, a new
# process per bell: its latency and ring bells run after the windows, and its jobs' CPU is
# reported per bell.

# baseline_port NAME: a pseudo-terminal whose bytes are stamped into NAME.trace; sets port.
baseline_port() {
    "$ptytrace" "$work/$1.trace" >"$work/$1.port" &
    children+=("$!")
    wait_for 5 test -s "$work/$1.port" || fail "the baseline's port did not open"
    port=$(head -n 1 "$work/$1.port")
}

part_idle() {
    say "watching: ${idle_seconds} s of the timer window and of the baseline's scheduler, no bell due; then the baseline's bells"
    new_instance idle True 3 20 50
    "$timetable" "$work/idle/program/zvt20.mdb" sabt 08:00:00
    launch idle "$bell_day 07:00:00"
    local program=$pid
    wait_for 20 link_tested "$work/idle/trace.log" || fail "watching: no link test in the trace"

    # The baseline waiting as the program does, its one bell an hour ahead (never reached).
    echo "$(($(now_micros) / 1000000 + 3600)) /dev/null 3 20 50" >"$work/baseline-watch.schedule"
    bash "$root/bench/baseline/bell-timer.sh" "$work/baseline-watch.schedule" &
    local watcher=$!
    children+=("$watcher")

    # The floors: a bare 1 ms Qt timer and a bare second-aligned one, and the second-aligned one
    # in a widget application, over the same windows and under the same faketime as the program.
    local floor_ms floor_second floor_widgets
    faketime -f "$(printf '%+d' "$offset")" "$emptytick" 1ms &
    children+=("$!")
    faketime_child "$!" || fail "watching: the 1 ms floor did not start"
    floor_ms=$pid
    faketime -f "$(printf '%+d' "$offset")" "$emptytick" second &
    children+=("$!")
    faketime_child "$!" || fail "watching: the second-aligned floor did not start"
    floor_second=$pid
    faketime -f "$(printf '%+d' "$offset")" "$emptytick" second-widgets &
    children+=("$!")
    faketime_child "$!" || fail "watching: the widget application's floor did not start"
    floor_widgets=$pid
    # Their start-up is over before the first window.
    sleep 2

    # Scheduler run time (ns) of each process over windows of 10 s, as a share of one core.
    local windows=$((idle_seconds / 10)) w start_seconds name
    local -A process=([idle]=$program [baseline_idle]=$watcher [floor_ms]=$floor_ms [floor_second]=$floor_second
        [floor_widgets]=$floor_widgets)
    local -A first before after
    for name in "${!process[@]}"; do
        : >"$work/$name.share"
        first[$name]=$(run_ns "${process[$name]}")
    done
    start_seconds=$(now_seconds)
    for ((w = 1; w <= windows; w++)); do
        for name in "${!process[@]}"; do before[$name]=$(run_ns "${process[$name]}"); done
        sleep_until "$(awk -v s="$start_seconds" -v w="$w" 'BEGIN { printf "%.3f", s + 10 * w }')"
        for name in "${!process[@]}"; do
            after[$name]=$(run_ns "${process[$name]}")
            awk -v d=$((${after[$name]} - ${before[$name]})) 'BEGIN { printf "%.4f\n", 100 * d / 1e9 / 10 }' \
                >>"$work/$name.share"
        done
    done
    for name in "${!process[@]}"; do
        record "${name}_share" "$(stats "$work/$name.share" 4)"
        record "${name}_whole" "$(awk -v d=$((${after[$name]} - ${first[$name]})) -v s=$((windows * 10)) \
            'BEGIN { printf "%.4f", 100 * d / 1e9 / s }')"
    done
    kill -TERM "$floor_ms" "$floor_second" "$floor_widgets" "$watcher" 2>/dev/null || true
    stop_program "$program"

    # The baseline's bells: one-ring bells a second apart for latency, then bells of three rings
    # (the program's defaults) ten seconds apart for the ring period, each set on a port of its own.
    say "watching: the baseline's bells"
    local t0=$(($(now_micros) / 1000000 + 3)) bell
    baseline_port baseline-latency
    bells_file baseline-latency "$t0" 1 "$baseline_bells"
    while read -r bell; do echo "$bell $port 1 10 0"; done <"$work/baseline-latency.bells" >"$work/baseline.schedule"
    baseline_port baseline-rings
    bells_file baseline-rings $((t0 + baseline_bells + 3)) 10 "$ring_bells"
    while read -r bell; do echo "$bell $port 3 20 50"; done <"$work/baseline-rings.bells" >>"$work/baseline.schedule"
    bash "$root/bench/baseline/bell-timer.sh" "$work/baseline.schedule" &
    local timer=$!
    children+=("$timer")
    # Its last jobs end before its figures are read.
    local last_due
    last_due=$(tail -n 1 "$work/baseline-rings.bells")
    sleep_until $((last_due + 9))
    wait_for 30 eval "[[ -z \$(cat /proc/$timer/task/$timer/children 2>/dev/null) ]]" ||
        fail "the baseline's jobs did not end"
    record baseline_job_cpu "$(awk -v d="$(cpu_ticks "$timer" children)" -v hz="$clock_ticks" \
        -v n=$((baseline_bells + ring_bells)) 'BEGIN { printf "%.1f", 1000 * d / hz / n }')"
    record baseline_jobs $((baseline_bells + ring_bells))
    kill -TERM "$timer" 2>/dev/null || true
    latencies "$work/baseline-latency.bells" "$work/baseline-latency.trace" "TX 30" >"$work/baseline-latency.ms"
    record baseline_latency "$(stats "$work/baseline-latency.ms")"
    port_periods "$work/baseline-rings.bells" "$work/baseline-rings.trace" | awk '$1 == "period" { print $3 }' >"$work/baseline-period.error"
    record baseline_period_error "$(stats "$work/baseline-period.error")"
}

# sample_each_bell LABEL PROGRAM BELLS OUT: the resident size of PROGRAM 1.5 s after each bell of
# the file BELLS (epoch seconds on its clock, which reads the real one plus offset), as
# "BELL RSS_KB HWM_KB" lines into OUT.
sample_each_bell() {
    local label=$1 program=$2 k=0 bell
    : >"$4"
    while read -r bell; do
        sleep_until "$((bell - offset)).5"
        sleep 1
        kill -0 "$program" 2>/dev/null || fail "$label: the program ended at bell $((k + 1))"
        echo "$((++k)) $(memory_kb "$program")" >>"$4"
    done <"$3"
}

# rss_growth FILE: of "BELL RSS_KB HWM_KB" lines, the least-squares slope of the resident size
# over the bells after the first ten (the first bells fill caches once), in kB per bell, and the
# difference from bell 10 to the last, in kB.
rss_growth() {
    awk '$1 > 10 { n++; sx += $1; sy += $2; sxx += $1 * $1; sxy += $1 * $2; last = $2 }
        $1 == 10 { tenth = $2 }
        END {
            slope = n > 1 ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0
            printf "%.2f %d", slope, last - tenth
        }' "$1"
}

# ---------------------------------------------------------------------------------------------
# 1, 3 and 4. A compressed day: bells two seconds apart, each one ring of 11 ticks (0.55 s), so
# a bell ends well before the next. Latency per bell from the trace, and the length of each
# bell's ring (each is the first ring of its ring window); resident size sampled 1.5 s after each
# bell (once the ring window has handed back), peak from VmHWM, beside a bare widget window's
# resident size at the end of the day (quiet only). Run on the machine as it is ("quiet") and
# with every core kept busy by a burner the bench starts ("busy").

part_day() {
    local load=$1 name=day-$1
    say "day ($load): ${day_bells} bells two seconds apart"
    new_instance "$name" True 1 10 0
    local first
    first=$(epoch_of "$bell_day 07:30:00")
    bells_file "$name" "$first" 2 "$day_bells"
    local times=() bell
    while read -r bell; do times+=("$(clock_text "$bell")"); done <"$work/$name.bells"
    # One more bell an hour later: the day goes on after the last measured bell, as a school day
    # does (a day that runs out brings up the no-times box, which is not a bell's memory).
    "$timetable" "$work/$name/program/zvt20.mdb" sabt "${times[@]}" 08:30:00
    launch "$name" "$bell_day 07:29:54"
    local program=$pid
    [[ $load == busy ]] && start_burner $((day_bells * 2 + 60))
    # The floor of the day's memory: a bare widget window, offscreen as the program is.
    local bare=
    if [[ $load == quiet ]]; then
        "$barewindow" >"$work/$name-bare.log" 2>&1 &
        bare=$!
        children+=("$bare")
    fi

    sleep_until $((first - offset - 1))
    kill -0 "$program" 2>/dev/null || fail "$name: the program ended before the first bell"
    local cpu_before rss_before
    cpu_before=$(cpu_ticks "$program")
    read -r rss_before _ < <(memory_kb "$program")
    sample_each_bell "$name" "$program" "$work/$name.bells" "$work/$name.rss"
    local cpu_after hwm bare_rss bare_hwm
    cpu_after=$(cpu_ticks "$program")
    read -r _ hwm < <(memory_kb "$program")
    if [[ -n $bare ]]; then
        read -r bare_rss bare_hwm < <(memory_kb "$bare")
        kill -TERM "$bare" 2>/dev/null || true
        record bare_rss "$(awk -v k="$bare_rss" -v h="$bare_hwm" 'BEGIN { printf "%.1f %.1f", k / 1024, h / 1024 }')"
    fi
    [[ $load == busy ]] && stop_burner
    stop_program "$program"

    latencies "$work/$name.bells" "$work/$name/trace.log" "TX 30" >"$work/$name-latency.ms"
    latencies "$work/$name.bells" "$work/$name/trace.log" "close" >"$work/$name-handover.ms"
    record "latency_$load" "$(stats "$work/$name-latency.ms")"
    record "handover_$load" "$(stats "$work/$name-handover.ms")"
    ring_periods "$work/$name/trace.log" 550 0 | awk '$1 == "ring" { print $3 }' >"$work/$name-ring.error"
    ring_periods "$work/$name/trace.log" 550 0 | awk '$1 == "ring" { print $2 }' >"$work/$name-ring.ms"
    record "day_ring_error_$load" "$(stats "$work/$name-ring.error")"
    record "day_ring_ms_$load" "$(stats "$work/$name-ring.ms")"
    [[ $load == quiet ]] || return 0
    record day_bells "$day_bells"
    awk '{ print $2 / 1024 }' "$work/$name.rss" >"$work/$name-rss.mb"
    record rss "$(stats "$work/$name-rss.mb")"
    record rss_before "$(awk -v k="$rss_before" 'BEGIN { printf "%.1f", k / 1024 }')"
    record peak_rss "$(awk -v k="$hwm" 'BEGIN { printf "%.1f", k / 1024 }')"
    record rss_growth "$(rss_growth "$work/$name.rss")"
    record day_cpu_per_bell "$(awk -v d=$((cpu_after - cpu_before)) -v hz="$clock_ticks" -v n="$day_bells" \
        'BEGIN { printf "%.1f", 1000 * d / hz / n }')"
}

# ---------------------------------------------------------------------------------------------
# 4. Ring exactness with the default settings (3 rings, length 20, gap 50): each ring from
# CTS 1 to the DTR 1 that ends it, each gap from that DTR 1 to the next TX 30 of the same bell,
# each period from one ring's CTS 1 to the next's; errors in % of (L+1)x50, (G+1)x50 and their sum.
# The first ring of each ring window is also reported on its own.

# ring_periods TRACE RING_MS GAP_MS: lines "ring|first|gap|period MS ERROR%".
ring_periods() {
    awk -v ring="$2" -v gap="$3" "$trace_time_awk"'
        function out(kind, ms, nominal) { printf "%s %d %.2f\n", kind, ms, 100 * (ms - nominal) / nominal }
        { t = stamp_ms($1); e = $2 " " $3 }
        $2 == "open" { first = 1 }
        e == "CTS 1" { if (start != "") out("period", t - start, ring + gap); start = t; cts = t; ringing = 1 }
        e == "DTR 1" && ringing {
            out("ring", t - cts, ring); if (first) out("first", t - cts, ring)
            ringing = 0; first = 0; ended = t; after = 1
        }
        e == "TX 30" && after { out("gap", t - ended, gap); after = 0 }
        $2 == "close" { start = ""; after = 0; ringing = 0 }' "$1"
}

# port_periods BELLS TRACE: the baseline's port (a pseudo-terminal) has no modem lines, only
# its TX lines: a period runs from one start character to the next of the same bell's job.
# Lines "period MS ERROR%".
port_periods() {
    awk -v nominal=3600 "$trace_time_awk"'
        FNR == NR { bell[++bells] = $1 * 1000; next }
        $2 " " $3 == "TX 30" {
            t = stamp_ms($1)
            for (k = 0; k < bells && bell[k + 1] <= t; k++) { }
            if (k > 0 && k == last_bell) printf "period %d %.2f\n", t - last, 100 * (t - last - nominal) / nominal
            last = t; last_bell = k
        }' "$1" "$2"
}

part_rings() {
    local load=$1 name=rings-$1
    say "rings ($load): ${ring_bells} bells of the default three rings, ten seconds apart"
    new_instance "$name" True 3 20 50
    local first
    first=$(epoch_of "$bell_day 07:30:00")
    bells_file "$name" "$first" 10 "$ring_bells"
    local times=() bell
    while read -r bell; do times+=("$(clock_text "$bell")"); done <"$work/$name.bells"
    "$timetable" "$work/$name/program/zvt20.mdb" sabt "${times[@]}"
    launch "$name" "$bell_day 07:29:54"
    local program=$pid
    [[ $load == busy ]] && start_burner $((ring_bells * 10 + 60))
    sleep_until "$(($(tail -n 1 "$work/$name.bells") - offset + 9))"
    [[ $load == busy ]] && stop_burner
    stop_program "$program"

    ring_periods "$work/$name/trace.log" 1050 2550 >"$work/$name.all"
    local kind
    for kind in ring first gap period; do
        awk -v k="$kind" '$1 == k { print $3 }' "$work/$name.all" >"$work/$name-$kind.error"
        awk -v k="$kind" '$1 == k { print $2 }' "$work/$name.all" >"$work/$name-$kind.ms"
        record "${kind}_error_$load" "$(stats "$work/$name-$kind.error")"
        record "${kind}_ms_$load" "$(stats "$work/$name-$kind.ms")"
    done
    latencies "$work/$name.bells" "$work/$name/trace.log" "TX 30" >"$work/$name-latency.ms"
    record "rings_latency_$load" "$(stats "$work/$name-latency.ms")"
}

# A bounded CPU burner on every core, ended by stop_burner or after SECONDS at the latest.
start_burner() {
    burners=()
    local i
    for ((i = 0; i < $(nproc); i++)); do
        timeout "$1" awk 'BEGIN { for (;;) { } }' &
        burners+=("$!")
        children+=("$!")
    done
}
stop_burner() {
    kill -TERM "${burners[@]}" 2>/dev/null || true
    wait "${burners[@]}" 2>/dev/null || true
}

# ---------------------------------------------------------------------------------------------
# 6. Settings read: zorvat-bench-settings writes a settings file of the given size (13,000
# values to the megabyte under one key) and times one GetValue of the settings key at a time,
# the read the program makes at start and at every reload of the day's bells. A file over the
# size limit is refused as damaged; its row says how soon.

part_settings() {
    local size
    for size in 1048576 10485760; do
        mkdir -p "$work/settings-$size"
        "$settings_reader" "$work/settings-$size" "$size" 50 >"$work/settings-$size.reads" ||
            fail "settings: zorvat-bench-settings failed"
        awk '{ print $1 }' "$work/settings-$size.reads" >"$work/settings-$size.ms"
        record "settings_read_$size" "$(stats "$work/settings-$size.ms")"
        record "settings_result_$size" "$(awk '{ print $2 }' "$work/settings-$size.reads" | sort -u | tr '\n' ' ')"
    done
    say "settings: read $(result settings_result_1048576)from 1 MB, $(result settings_result_10485760)from 10 MB"
}

# 7. The bell through the speakers. A private sound server (tests/support/sound_server.sh) with
# one null sink stands for the speakers; its monitor is recorded the whole time by parec into
# zorvat-sound-spans, which stamps each read with the real clock, so every recorded sample has a
# real time (the origin: the earliest read minus the samples before it). Two instances in turn,
# each with BENCH_SOUND_BELLS bells ten seconds apart and the default rings (3, 20, 50): COM1 on
# the sound bell ("sound", with its trace), and COM1 on the virtual device with the speakers
# ringing too. Per bell: the first heard sound after the bell's second; per ring: the heard
# length against (20+1)x50 ms and the silence before the next against (50+1)x50 ms; beside
# them, from the device trace, CTS 1 after the second and the heard start after CTS 1.

# sound_figures BELLS TRACE SPANS: lines "start|cts|ring|gap|heard KIND MS [ERROR%]" for the bells
# of one instance ($offset: its clock minus the real clock, s). SPANS: "origin EPOCH_MS", then
# "START_MS END_MS" from the recording's first sample.
sound_figures() {
    awk -v offset="$offset" -v ring=1050 -v gap=2550 "$trace_time_awk"'
        FILENAME == ARGV[1] { bell[++bells] = ($1 - offset) * 1000; next }
        FILENAME == ARGV[2] {
            t = stamp_ms($1) - offset * 1000
            if ($2 " " $3 == "CTS 1") cts[++ctss] = t
            next
        }
        $1 == "origin" { origin = $2; next }
        { from[++spans] = origin + $1; to[spans] = origin + $2 }
        END {
            # A bell'"'"'s sounds are those from a second before it to a second before the next
            # (ten seconds apart), so a time a few ms early on either clock cannot move a ring.
            for (k = 1; k <= bells; k++) {
                since_ms = bell[k] - 1000
                until_ms = bell[k] + 9000
                first = 1
                for (i = 1; i <= spans; i++) {
                    if (from[i] < since_ms || from[i] >= until_ms) continue
                    if (first) printf "start %.1f\n", from[i] - bell[k]
                    else printf "gap %.1f %.2f\n", from[i] - last_end, 100 * (from[i] - last_end - gap) / gap
                    printf "ring %.1f %.2f\n", to[i] - from[i], 100 * (to[i] - from[i] - ring) / ring
                    last_end = to[i]; first = 0
                }
                n = 0
                for (c = 1; c <= ctss; c++) {
                    if (cts[c] < since_ms || cts[c] >= until_ms) continue
                    if (++n == 1) printf "cts %.1f\n", cts[c] - bell[k]
                    # The n-th ring heard of this bell beside the n-th CTS 1.
                    m = 0
                    for (i = 1; i <= spans; i++)
                        if (from[i] >= since_ms && from[i] < until_ms && ++m == n) printf "heard %.1f\n", from[i] - cts[c]
                }
            }
        }' "$1" "$2" "$3"
}

part_sound() {
    local tool
    for tool in pulseaudio parec pactl; do
        command -v "$tool" >/dev/null || {
            say "sound: no $tool (scripts/install-deps.sh installs it); left out"
            return
        }
    done
    say "sound: ${sound_bells} bells of three rings on the sound bell, then as many with the speakers too"
    source "$root/tests/support/sound_server.sh"
    start_sound_server "$work/sound" || fail "sound: the sound server did not start"
    children+=("$sound_server_pid")
    mkfifo "$work/sound/samples"
    "$sound_spans" record "$work/speakers.raw" <"$work/sound/samples" &
    local writer=$!
    children+=("$writer")
    parec --device="$SOUND_MONITOR" --raw --format=s16le --rate=48000 --channels=1 --latency-msec=5 \
        >"$work/sound/samples" 2>"$work/sound/parec.log" &
    local recorder=$!
    children+=("$recorder")

    local kind first times bell
    for kind in sound too; do
        if [[ $kind == sound ]]; then
            new_instance "speakers-$kind" True 3 20 50 "sound:trace=$work/speakers-$kind/trace.log"
        else
            new_instance "speakers-$kind" True 3 20 50 "" '"SpeakersToo"="True"'
        fi
        first=$(epoch_of "$bell_day 07:30:00")
        bells_file "speakers-$kind" "$first" 10 "$sound_bells"
        times=()
        while read -r bell; do times+=("$(clock_text "$bell")"); done <"$work/speakers-$kind.bells"
        "$timetable" "$work/speakers-$kind/program/zvt20.mdb" sabt "${times[@]}"
        launch "speakers-$kind" "$bell_day 07:29:54"
        local program=$pid
        echo "$offset" >"$work/speakers-$kind.offset"
        sleep_until "$(($(tail -n 1 "$work/speakers-$kind.bells") - offset + 9))"
        stop_program "$program"
    done
    kill -TERM "$recorder" 2>/dev/null || true
    wait "$writer" 2>/dev/null || true
    stop_sound_server

    "$sound_spans" spans "$work/speakers.raw" >"$work/speakers.spans"
    local figure
    for kind in sound too; do
        offset=$(<"$work/speakers-$kind.offset")
        sound_figures "$work/speakers-$kind.bells" "$work/speakers-$kind/trace.log" "$work/speakers.spans" \
            >"$work/speakers-$kind.all"
        for figure in start cts heard; do
            awk -v f="$figure" '$1 == f { print $2 }' "$work/speakers-$kind.all" >"$work/speakers-$kind-$figure.ms"
            record "speakers_${kind}_$figure" "$(stats "$work/speakers-$kind-$figure.ms")"
        done
        for figure in ring gap; do
            awk -v f="$figure" '$1 == f { print $3 }' "$work/speakers-$kind.all" >"$work/speakers-$kind-$figure.error"
            awk -v f="$figure" '$1 == f { print $2 }' "$work/speakers-$kind.all" >"$work/speakers-$kind-$figure.ms"
            record "speakers_${kind}_${figure}_error" "$(stats "$work/speakers-$kind-$figure.error")"
            record "speakers_${kind}_${figure}_ms" "$(stats "$work/speakers-$kind-$figure.ms")"
        done
    done
}

# ---------------------------------------------------------------------------------------------
# 8. The bell service, started as the service manager starts it, with a notification socket of
# the bench's own (notify_listener stamps each message with the real time). Start to READY=1
# over BENCH_STARTS starts after one that is not counted, less the link test's wait for the
# device's answer (1.5 s), which is the device's and not the service's; the share of a core over
# BENCH_IDLE_SECONDS of watching with no bell due; the resident size 1.5 s after each of
# BENCH_BELLS bells two seconds apart (one ring of 0.55 s each), its peak and its growth.

# launch_service NAME FAKE_START: as launch, for the instance's bell service; its notification
# socket is NAME/notify.sock, heard by notify_listener (listener) into NAME/notify.log. Sets
# launched_ms, the real time just before the start.
launch_service() {
    local dir=$work/$1 wrapper
    "$notify_listener" "$dir/notify.sock" "$dir/notify.log" &
    listener=$!
    children+=("$listener")
    wait_for 5 test -S "$dir/notify.sock" || fail "$1: no notification socket"
    offset=$(($(epoch_of "$2") - $(now_micros) / 1000000))
    launched_ms=$(($(now_micros) / 1000))
    NOTIFY_SOCKET=$dir/notify.sock ZORVAT_MACHINE_DIR=$dir/machine \
        faketime -f "$(printf '%+d' "$offset")" "$dir/program/zorvat-bell-service" >"$dir/service.log" 2>&1 &
    wrapper=$!
    children+=("$wrapper")
    faketime_child "$wrapper" || fail "$1: the service did not start"
}

# service_instance NAME: a fresh instance with the bell service beside the program.
service_instance() {
    rm -rf "${work:?}/$1"
    new_instance "$1" True 1 10 0
    cp "$bell_service" "$work/$1/program/"
}

part_service() {
    say "service: ${starts} starts to READY=1, ${idle_seconds} s of watching, ${day_bells} bells two seconds apart"
    local k ready listener launched_ms program before after
    : >"$work/service-ready.ms"
    for ((k = 0; k <= starts; k++)); do
        service_instance service
        "$timetable" "$work/service/program/zvt20.mdb" sabt 08:00:00
        launch_service service "$bell_day 07:00:00"
        wait_for 20 grep -q ' READY=1$' "$work/service/notify.log" || fail "service: no READY=1"
        ready=$(awk '/ READY=1$/ { print $1; exit }' "$work/service/notify.log")
        ((k == 0)) || echo $((ready - launched_ms - 1500)) >>"$work/service-ready.ms"
        ((k == starts)) || {
            stop_program "$pid"
            kill "$listener" 2>/dev/null || true
        }
    done
    record service_ready "$(stats "$work/service-ready.ms")"

    # The last start watches, its one bell an hour ahead.
    program=$pid
    sleep 2
    before=$(run_ns "$program")
    sleep "$idle_seconds"
    after=$(run_ns "$program")
    record service_idle "$(awk -v d=$((after - before)) -v s="$idle_seconds" 'BEGIN { printf "%.4f", 100 * d / 1e9 / s }')"
    record service_idle_rss "$(memory_kb "$program" | awk '{ printf "%.1f", $1 / 1024 }')"
    record service_idle_anon "$(anonymous_mb "$program")"
    stop_program "$program"
    kill "$listener" 2>/dev/null || true

    service_instance service-day
    local first times=() bell hwm
    first=$(epoch_of "$bell_day 07:30:00")
    bells_file service-day "$first" 2 "$day_bells"
    while read -r bell; do times+=("$(clock_text "$bell")"); done <"$work/service-day.bells"
    "$timetable" "$work/service-day/program/zvt20.mdb" sabt "${times[@]}" 08:30:00
    launch_service service-day "$bell_day 07:29:54"
    program=$pid
    sleep_until $((first - offset - 1))
    kill -0 "$program" 2>/dev/null || fail "service: it ended before the first bell"
    sample_each_bell service "$program" "$work/service-day.bells" "$work/service-day.rss"
    read -r _ hwm < <(memory_kb "$program")
    record service_day_anon "$(anonymous_mb "$program")"
    stop_program "$program"
    kill "$listener" 2>/dev/null || true
    awk '{ print $2 / 1024 }' "$work/service-day.rss" >"$work/service-day-rss.mb"
    record service_rss "$(stats "$work/service-day-rss.mb")"
    record service_peak_rss "$(awk -v k="$hwm" 'BEGIN { printf "%.1f", k / 1024 }')"
    record service_rss_growth "$(rss_growth "$work/service-day.rss")"
    record service_rung "$(latencies "$work/service-day.bells" "$work/service-day/trace.log" "TX 30" | wc -l)"
}

# ---------------------------------------------------------------------------------------------

machine() {
    local model cores
    model=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
    cores=$(nproc)
    printf '%s, %s cores, load average %s' "${model:-unknown CPU}" "$cores" "$(cut -d' ' -f1-3 /proc/loadavg)"
}

# The machine is shared: the 1-minute load average as each part starts goes with the figures.
part_load() { record part_loads "$(result part_loads)$1 $(cut -d' ' -f1 /proc/loadavg), "; }

started=$(date -u '+%H:%M:%S')
record machine_start "$(machine)"
wanted startup && part_load startup && part_startup
wanted idle && part_load idle && part_idle
for load in quiet busy; do
    [[ " $loads " == *" $load "* ]] || continue
    wanted day && part_load "day ($load)" && part_day "$load"
    wanted rings && part_load "rings ($load)" && part_rings "$load"
done
wanted settings && part_load settings && part_settings
wanted sound && part_load sound && part_sound
wanted service && part_load service && part_service
record machine_end "$(machine)"

# ---------------------------------------------------------------------------------------------
# The table. Each stats line is "count median p95 min max".

row() { printf '%-46s %-19s %-8s %-18s %-34s %s\n' "$@"; }
field() { awk -v i="$2" '{ print $i }' <<<"$1"; }
span() { [[ -n $1 ]] && printf '%s to %s' "$(field "$1" 4)" "$(field "$1" 5)" || echo -; }
median() { [[ -n $1 ]] && field "$1" 2 || echo -; }
baseline_of() { [[ -n $1 ]] && printf '%s (%s)' "$(field "$1" 2)" "$(span "$1")" || echo -; }

echo
echo "Zorvat benchmarks, $(date -u '+%Y-%m-%d') $started to $(date -u '+%H:%M:%S UTC'), parts: ${parts[*]}"
commit=$(git -C "$root" log -1 --format='%h %cd' --date=short 2>/dev/null || echo unknown)
git -C "$root" diff --quiet HEAD -- 2>/dev/null || commit+=" with changes not committed"
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt" 2>/dev/null || true)
echo "commit: $commit; build: ${build_type:-unknown type}, BENCH_BUILD=$build_mode"
echo "machine: $(result machine_start)"
echo "         at the end: $(result machine_end | sed 's/.*load average/load average/')"
echo "         1-minute load average as each part started: $(result part_loads | sed 's/, $//')"
echo
row "Figure" "Goal" "Median" "Min to max" "More" "Baseline: median (min to max)"
row "------" "----" "------" "----------" "----" "-----------------------------"

# The goals of each figure, as the table shows them.
goal_latency="med <=2, max <=10"
goal_ring="within 1 %"
for load in quiet busy; do
    [[ " $loads " == *" $load "* ]] || continue
    wanted day || continue
    latency=$(result "latency_$load")
    if [[ $(field "$latency" 1) == 0 ]]; then
        row "1. Bell latency ($load), second to first TX 30, ms" "$goal_latency" "-" "-" \
            "no start character written" "$(baseline_of "$(result baseline_latency)")"
    else
        row "1. Bell latency ($load), second to TX 30, ms" "$goal_latency" "$(median "$latency")" \
            "$(span "$latency")" "p95 $(field "$latency" 3); $(field "$latency" 1)/$(result day_bells) bells" \
            "$(baseline_of "$(result baseline_latency)")"
    fi
    handover=$(result "handover_$load")
    row "   hand-over ($load), second to port close, ms" "-" "$(median "$handover")" "$(span "$handover")" \
        "p95 $(field "$handover" 3); $(field "$handover" 1) bells" "-"
done
if ! wanted day && wanted idle; then
    row "1. Bell latency (baseline only), ms" "$goal_latency" "-" "-" "-" \
        "$(baseline_of "$(result baseline_latency)")"
fi
if wanted idle; then
    idle=$(result idle_share)
    ratio=$(awk -v a="$(median "$idle")" -v b="$(median "$(result floor_second_share)")" \
        'BEGIN { printf (b > 0 ? "%.1fx the second-aligned floor" : "-"), a / (b > 0 ? b : 1) }')
    row "2. CPU watching, no bell due, % of one core" "<=0.05, <=2x floor" "$(median "$idle")" "$(span "$idle")" \
        "$(result idle_whole) over ${idle_seconds} s; $ratio" "$(baseline_of "$(result baseline_idle_share)")"
    floor=$(result floor_second_share)
    row "   floor: bare second-aligned Qt timer, %" "-" "$(median "$floor")" "$(span "$floor")" \
        "$(result floor_second_whole) over ${idle_seconds} s" "-"
    floor=$(result floor_widgets_share)
    row "   the same in a widget application, %" "-" "$(median "$floor")" "$(span "$floor")" "same windows" "-"
    floor=$(result floor_ms_share)
    row "   floor: bare 1 ms Qt timer, %" "-" "$(median "$floor")" "$(span "$floor")" "same windows" "-"
    row "   a bell's job (baseline only), CPU ms" "-" "-" "-" "after the windows" \
        "$(result baseline_job_cpu) per job, $(result baseline_jobs) jobs"
fi
if wanted day && [[ " $loads " == *" quiet "* ]]; then
    rss=$(result rss)
    bare=$(result bare_rss)
    ratio=$(awk -v a="$(result peak_rss)" -v b="$(field "$bare" 1)" \
        'BEGIN { printf (b > 0 ? "%.2fx the bare window" : "-"), a / (b > 0 ? b : 1) }')
    row "3. Resident size over the day, MB" "peak <=36 MB" "$(median "$rss")" "$(span "$rss")" \
        "peak $(result peak_rss) (VmHWM), $ratio; $(result rss_before) before" "-"
    row "   floor: bare widget window, MB" "-" "$(field "$bare" 1)" "-" "VmHWM $(field "$bare" 2), offscreen" "-"
    growth=$(result rss_growth)
    row "   growth from bell to bell, kB per bell" "none" "$(field "$growth" 1)" "-" \
        "bell 10 to $(result day_bells): $(field "$growth" 2) kB" "-"
    job_cpu=$(result baseline_job_cpu)
    row "   CPU per bell cycle of 2 s, ms" "-" "$(result day_cpu_per_bell)" "-" "watching included" \
        "$([[ -n $job_cpu ]] && echo "$job_cpu per job" || echo -)"
fi
# ring_row LABEL ERROR_STATS MS_STATS [BASELINE]
ring_row() {
    if [[ $(field "$2" 1) == 0 ]]; then
        row "$1" "$goal_ring" "-" "-" "no rings in the trace" "${4:--}"
    else
        row "$1" "$goal_ring" "$(median "$2")" "$(span "$2")" \
            "$(field "$2" 1) measured, median $(median "$3") ms" "${4:--}"
    fi
}
for load in quiet busy; do
    [[ " $loads " == *" $load "* ]] || continue
    if wanted day; then
        ring_row "4. Day's rings ($load) vs 550 ms, %" "$(result "day_ring_error_$load")" "$(result "day_ring_ms_$load")"
    fi
    wanted rings || continue
    ring_row "   Ring length ($load) vs 1050 ms, %" "$(result "ring_error_$load")" "$(result "ring_ms_$load")"
    ring_row "   first rings ($load) vs 1050 ms, %" "$(result "first_error_$load")" "$(result "first_ms_$load")"
    ring_row "   Gap ($load) vs 2550 ms, %" "$(result "gap_error_$load")" "$(result "gap_ms_$load")"
    ring_row "   Ring period ($load) vs 3600 ms, %" "$(result "period_error_$load")" "$(result "period_ms_$load")" \
        "$(baseline_of "$(result baseline_period_error)")"
done
if wanted startup && [[ -n $(result startup_paint_bare) ]]; then
    bare_paint=$(median "$(result startup_paint_bare)")
    bare_rss=$(median "$(result startup_rss_bare)")
    for window in timer settings face; do
        paint=$(result "startup_paint_$window")
        ratio=$(awk -v a="$(median "$paint")" -v b="$bare_paint" 'BEGIN { printf (b > 0 ? "%.2fx" : "-"), a / (b > 0 ? b : 1) }')
        row "5. Start-up to the $window window painted, ms" "-" "$(median "$paint")" "$(span "$paint")" \
            "$ratio the bare window; $(field "$paint" 1) starts" "-"
        row "   its first map, ms" "-" "$(median "$(result "startup_map_$window")")" \
            "$(span "$(result "startup_map_$window")")" "CPU to the paint: $(median "$(result "startup_cpu_$window")") ms" "-"
    done
    paint=$(result startup_paint_bare)
    row "   floor: bare widget window painted, ms" "-" "$bare_paint" "$(span "$paint")" \
        "map $(median "$(result startup_map_bare)"), CPU $(median "$(result startup_cpu_bare)") ms" "-"
    for window in timer settings face; do
        rss=$(result "startup_rss_$window")
        ratio=$(awk -v a="$(median "$rss")" -v b="$bare_rss" 'BEGIN { printf (b > 0 ? "%.2fx" : "-"), a / (b > 0 ? b : 1) }')
        row "   resident 1 s after, $window window, MB" "-" "$(median "$rss")" "$(span "$rss")" \
            "$ratio the bare window; VmHWM $(median "$(result "startup_hwm_$window")")" "-"
    done
    rss=$(result startup_rss_bare)
    row "   floor: bare widget window, MB" "-" "$bare_rss" "$(span "$rss")" \
        "VmHWM $(median "$(result startup_hwm_bare)")" "-"
fi
if wanted settings; then
    read_1mb=$(result settings_read_1048576)
    row "6. Settings read from a file of 1 MB, ms" "med well <50" "$(median "$read_1mb")" "$(span "$read_1mb")" \
        "p95 $(field "$read_1mb" 3); $(field "$read_1mb" 1) reads" "-"
    read_10mb=$(result settings_read_10485760)
    row "   a file of 10 MB, refused as damaged, ms" "-" "$(median "$read_10mb")" "$(span "$read_10mb")" \
        "result: $(result settings_result_10485760)" "-"
fi
if wanted service; then
    ready=$(result service_ready)
    row "8. Bell service: start to READY=1, ms" "<= 100" "$(median "$ready")" "$(span "$ready")" \
        "p95 $(field "$ready" 3); $(field "$ready" 1) starts; less the 1.5 s link test" "-"
    row "   watching, no bell due, % of one core" "<= 0.01" "$(result service_idle)" "-" \
        "over ${idle_seconds} s; resident $(result service_idle_rss) MB, $(result service_idle_anon) its own" "-"
    rss=$(result service_rss)
    growth=$(result service_rss_growth)
    row "   resident size over the day, MB" "<= 15, flat" "$(median "$rss")" "$(span "$rss")" \
        "peak $(result service_peak_rss) (VmHWM), $(result service_day_anon) its own; $(result service_rung)/$day_bells bells rung" "-"
    row "   growth from bell to bell, kB per bell" "none" "$(field "$growth" 1)" "-" \
        "bell 10 to $day_bells: $(field "$growth" 2) kB" "-"
fi
if wanted sound; then
    for kind in sound too; do
        [[ $kind == sound ]] && label="7. Sound bell" || label="7. Speakers too"
        start=$(result "speakers_${kind}_start")
        if [[ -z $start || $(field "$start" 1) == 0 ]]; then
            row "$label" "-" "-" "-" "nothing heard" "-"
            continue
        fi
        row "$label: start after the second, ms" "<= 50" "$(median "$start")" "$(span "$start")" \
            "p95 $(field "$start" 3); $(field "$start" 1) bells" "-"
        cts=$(result "speakers_${kind}_cts")
        heard=$(result "speakers_${kind}_heard")
        row "   device: CTS 1 after the second, ms" "-" "$(median "$cts")" "$(span "$cts")" \
            "heard after CTS 1: median $(median "$heard"), $(span "$heard")" "-"
        for figure in ring gap; do
            error=$(result "speakers_${kind}_${figure}_error")
            ms=$(result "speakers_${kind}_${figure}_ms")
            [[ $figure == ring ]] && label="   sound length error vs 1050 ms, %" || label="   silence error vs 2550 ms, %"
            row "$label" "within 2 %" "$(median "$error")" "$(span "$error")" \
                "$(field "$error" 1) measured, median $(median "$ms") ms" "-"
        done
    done
fi
echo
if wanted startup && [[ -s $work/startup-timer.mapping && -s $work/startup-bare.mapping ]]; then
    echo "Resident size 1 s after the first paint (the last start), by mapping, kB: timer window / bare window"
    awk '{ kb = $1; name = substr($0, index($0, " ") + 1) }
        FNR == NR { bare[name] = kb; next }
        { timer[name] = kb }
        function group(label, t, b) { printf "  %-44s %6d / %6d\n", label, t, b }
        END {
            for (n in timer) {
                if (n == "[anonymous]") { ta = timer[n]; continue }
                if (n == "[shared with the X server]") { ts = timer[n]; continue }
                if (n == "zorvat") { te = timer[n]; continue }
                if (n in bare) tb += timer[n]
                else { only += timer[n]; count++; print timer[n], n > "/dev/stderr" }
            }
            for (n in bare) {
                if (n == "[anonymous]") ba = bare[n]
                else if (n == "[shared with the X server]") bs = bare[n]
                else if (n == "zorvat-bench-barewindow") be = bare[n]
                else if (n in timer) bb += bare[n]
                else bare_only += bare[n]
            }
            group("anonymous (heap, stacks)", ta, ba)
            group("shared with the X server (window images)", ts, bs)
            group("the executable", te, be)
            group("libraries and files both map", tb, bb)
            group(sprintf("libraries and files one maps (%d files)", count), only, bare_only)
        }' "$work/startup-bare.mapping" "$work/startup-timer.mapping" 2>"$work/startup-timer-only.mapping"
    # "NAME KB" entries, a few to a line.
    sort -k1,1nr "$work/startup-timer-only.mapping" | head -n 12 | awk '
        { entry[NR] = $2 " " $1 }
        END {
            line = "  the largest the timer window maps alone:"
            for (i = 1; i <= NR; i++) {
                if (i < NR) entry[i] = entry[i] ","
                if (length(line) + length(entry[i]) > 99) { print line; line = "   " }
                line = line " " entry[i]
            }
            print line
        }'
    echo
fi
if wanted idle; then
    echo "Watching (2) is taken the same way for the program and the baseline: the same ${idle_seconds} s in"
    echo "windows of 10 s, with no bell due for either (the baseline's scheduler has one bell an hour"
    echo "ahead); the baseline's bells run after the windows, and what each costs is its job's CPU."
fi
if wanted startup; then
    echo "Start-up (5) is timed to the first paint seen by the X server (Damage), the program's beside"
    echo "a bare widget window of the timer window's size started in turn with it; ratios of medians."
fi
echo "Baseline: bench/baseline, a cron-style job started at its second that opens the port, writes \"0\""
echo "and sleeps the ring and the gap; its port is a pseudo-terminal stamped by zorvat-bench-ptytrace."
