#!/usr/bin/env bash
# Starts the real zorvat binary from a program folder of its own, with its own settings and
# autostart folders, and checks what it leaves on disk.
#
# usage: whole_program.sh CASE ZORVAT ZORVAT_NEWDB
#   first-start       first start with a timetable: defaults and autostart entry written, still running
#   damaged-settings  a settings file that cannot be read is left exactly as it was
#   no-timetable      a missing timetable file is reported, never created
#
# A message box of the real program waits for an answer that nobody gives offscreen, so the
# checks look at files and at whether the process lives, then the process is ended.
set -euo pipefail

case_name=${1:?case}
zorvat=${2:?path of zorvat}
newdb=${3:?path of zorvat-newdb}

root=$(mktemp -d "${TMPDIR:-/tmp}/zorvat-program.XXXXXX")
program_dir=$root/program
program=$program_dir/zorvat
machine_dir=$root/machine
autostart_dir=$root/autostart
settings=$machine_dir/hklm.reg
timetable=$program_dir/zvt20.mdb
log=$root/zorvat.log
pid=

stop_program() {
    if [[ -n $pid ]]; then
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        pid=
    fi
}

cleanup() {
    stop_program
    rm -rf "$root"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($case_name): $*" >&2
    if [[ -s $log ]]; then
        echo "--- program output ---" >&2
        cat "$log" >&2
    fi
    exit 1
}

mkdir -p "$program_dir" "$machine_dir" "$autostart_dir" "$root/runtime"
chmod 700 "$root/runtime"
cp "$zorvat" "$program"

export ZORVAT_MACHINE_DIR=$machine_dir
export ZORVAT_AUTOSTART_DIR=$autostart_dir
export XDG_RUNTIME_DIR=$root/runtime
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

start_program() {
    # The outer timeout only guards against a test left hanging; the checks end the process.
    timeout -s KILL 60 "$program" >"$log" 2>&1 &
    pid=$!
}

running() {
    kill -0 "$pid" 2>/dev/null
}

exited() {
    ! running
}

# wait_until SECONDS COMMAND...: true as soon as COMMAND succeeds, false when time runs out.
wait_until() {
    local tenths=$(($1 * 10))
    shift
    until "$@"; do
        ((tenths-- > 0)) || return 1
        sleep 0.1
    done
}

# A process that ended by itself must not have crashed.
expect_alive_or_clean_exit() {
    if ! running; then
        local status=0
        wait "$pid" || status=$?
        pid=
        ((status < 128)) || fail "the program died (exit status $status)"
    fi
}

# The values of the key Software\Zorvat, one "name"=value line each, sorted.
settings_values() {
    sed -n '/^\[Software\\Zorvat\]$/,/^\[/p' "$settings" | grep -v -e '^\[' -e '^;' -e '^[[:space:]]*$' |
        LC_ALL=C sort
}

defaults_written() {
    [[ -f $settings ]] && grep -qxF '"ftrh"="50"' "$settings"
}

case $case_name in
first-start)
    "$newdb" "$program_dir" >/dev/null
    cp "$timetable" "$root/timetable.orig"
    start_program
    wait_until 10 defaults_written || fail "no first-run settings in $settings"
    # Give the settings window time to load over the timetable before looking again.
    sleep 1
    running || fail "the program did not keep running after the first start"

    expected=$(printf '%s\n' '"Test"="ddd"' '"star1"="False"' '"comm"="1"' '"adad"="3"' '"modh"="20"' \
        '"ftrh"="50"' | LC_ALL=C sort)
    actual=$(settings_values)
    [[ $actual == "$expected" ]] || fail "settings key holds:
$actual
expected:
$expected"

    entry=$autostart_dir/zorvat.desktop
    [[ -f $entry ]] || fail "no autostart entry $entry"
    [[ $(grep -c '^Exec=' "$entry") == 1 ]] || fail "autostart entry needs exactly one Exec line"
    grep -qxF "Exec=$program" "$entry" || fail "autostart entry does not start $program: $(grep '^Exec=' "$entry")"

    cmp -s "$timetable" "$root/timetable.orig" || fail "the timetable file changed"
    ;;

damaged-settings)
    "$newdb" "$program_dir" >/dev/null
    # A file cut off in the middle of a line, as a full disk or a crash of an editor leaves it.
    printf '\n[Software\\Zorvat]\n"Test"="ddd"\n"star1"="Fa' >"$settings"
    cp "$settings" "$root/settings.orig"
    start_program
    wait_until 2 exited || true
    expect_alive_or_clean_exit

    cmp -s "$settings" "$root/settings.orig" || fail "the damaged settings file was changed"
    [[ -z $(ls -A "$autostart_dir") ]] || fail "an autostart entry was written: $(ls -A "$autostart_dir")"
    ;;

no-timetable)
    start_program
    wait_until 10 defaults_written || fail "no first-run settings in $settings"
    # The timetable is opened right after the settings are written.
    wait_until 2 exited || true
    expect_alive_or_clean_exit

    [[ ! -e $timetable ]] || fail "the program created $timetable"
    [[ $(ls -A "$program_dir") == zorvat ]] || fail "the program folder holds more than the program: $(ls -A "$program_dir")"
    ;;

*)
    fail "unknown case"
    ;;
esac

stop_program
echo "PASS ($case_name)"
