# Sourced by the scripts that run the real program on a virtual screen. Sets `root` and
# `build_dir`, and offers:
#   need_tools NAME "tool ..." "package ..."   stops with the packages to install when a tool is missing
#   prepare_machine [TARGET ...]             builds the program, the timetable tool and any other
#                                            targets named, and makes
#                                            `work`: a program folder with a new timetable, and
#                                            settings and autostart folders of its own (COM1 on
#                                            the virtual bell device); removed on exit
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

need_tools() {
    local missing=() tool
    for tool in $2; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if ((${#missing[@]})); then
        echo "$1: missing ${missing[*]}; install the Debian packages $3" >&2
        exit 1
    fi
}

prepare_machine() {
    # Only the program and the timetable tool are needed, not the tests.
    cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" --log-level=WARNING
    cmake --build "$build_dir" -j"$(nproc)" --target zorvat zorvat-newdb "$@"

    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/machine" "$work/autostart" "$work/program"
    # The program opens the timetable beside itself: a copy of it gets a timetable of its own.
    cp "$build_dir/bin/zorvat" "$work/program/"
    "$build_dir/bin/zorvat-newdb" "$work/program" >/dev/null
    cat >"$work/machine/hklm.reg" <<'REG'
[Software\Zorvat]
"Test"="ddd"
"star1"="False"
"comm"="1"
"adad"="3"
"modh"="20"
"ftrh"="50"

[Software\Zorvat\Ports]
"COM1"="virtual"
REG
}
