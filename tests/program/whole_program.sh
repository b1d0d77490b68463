#!/usr/bin/env bash
# Starts the real zorvat binary from a program folder of its own, with its own settings and
# autostart folders, and checks what it leaves on disk.
#
# usage: whole_program.sh CASE ZORVAT ZORVAT_NEWDB
#   first-start       first start with a timetable: defaults and autostart entry written, still running
#   damaged-settings  a settings file that cannot be read is reported and left exactly as it was
#   no-timetable      a missing timetable file is reported, never created
#
# The cases that end in an error message run on a virtual screen (Xvfb), where the test answers
# the program's message box as a user would; the program must then end with status 1, and its
# standard error must carry the error's words. The first start runs offscreen.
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

case $case_name in
damaged-settings | no-timetable)
    # Re-run on a virtual screen of its own.
    if [[ -z ${ZORVAT_TEST_SCREEN:-} ]]; then
        for tool in xvfb-run xdotool; do
            command -v "$tool" >/dev/null || fail "$tool is needed (the Debian packages xvfb and xdotool)"
        done
        rm -rf "$root"
        trap - EXIT
        exec env ZORVAT_TEST_SCREEN=1 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
    fi
    export QT_QPA_PLATFORM=xcb
    ;;
esac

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

# answer_error_box: the program's first window must be its error message; Return answers it, as
# a user's click on OK would, and the program must then end with status 1.
answer_error_box() {
    local box
    # The program runs under timeout: its windows carry the program's own name as their class.
    box=$(timeout 20 xdotool search --sync --onlyvisible --classname '^zorvat$' | head -n 1) || true
    [[ -n $box ]] || fail "no message box appeared (did the program start at all?)"
    xdotool windowfocus --sync "$box" key Return
    wait_until 10 exited || fail "the program did not end after its error message was answered"
    local status=0
    wait "$pid" || status=$?
    pid=
    ((status == 1)) || fail "the program ended with status $status, expected 1"
}

# expect_said TEXT...: each text is in what the program wrote on its standard error.
expect_said() {
    local text
    for text in "$@"; do
        grep -qF -- "$text" "$log" || fail "the error message lacks \"$text\""
    done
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
    answer_error_box
    expect_said "11002" "GetValue" "$settings" "تالف" "السطر 4"

    cmp -s "$settings" "$root/settings.orig" || fail "the damaged settings file was changed"
    [[ -z $(ls -A "$autostart_dir") ]] || fail "an autostart entry was written: $(ls -A "$autostart_dir")"
    ;;

no-timetable)
    start_program
    answer_error_box
    # The first-run settings are written before the timetable is opened.
    defaults_written || fail "no first-run settings in $settings"
    expect_said "unable to open database file" "$timetable" "غير موجود" "zorvat-newdb $program_dir"

    [[ ! -e $timetable ]] || fail "the program created $timetable"
    [[ $(ls -A "$program_dir") == zorvat ]] || fail "the program folder holds more than the program: $(ls -A "$program_dir")"
    ;;

*)
    fail "unknown case"
    ;;
esac

stop_program
echo "PASS ($case_name)"
