#!/usr/bin/env bash
# Installs what is missing, builds, prepares the settings folder and the timetable file,
# then starts the bell program. Needs a graphical session (or xvfb-run).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
export BUILD_DIR=$build_dir

bash "$root/scripts/install-deps.sh"

# Checked before the build so that a session without a screen learns it at once.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM+set} ]]; then
    echo "run: no display (DISPLAY and WAYLAND_DISPLAY are empty); start it from a desktop session, or without a screen as: xvfb-run -a bash scripts/run.sh" >&2
    exit 1
fi

bash "$root/scripts/build.sh"

# The machine-wide settings (hklm.reg) live here; the program writes its defaults on first run.
machine_dir=${ZORVAT_MACHINE_DIR:-/var/lib/zorvat}
mkdir -p "$machine_dir"

# The program opens its timetable beside its executable and never creates it.
if [[ ! -e $build_dir/bin/zvt20.mdb ]]; then
    "$build_dir/bin/zorvat-newdb" "$build_dir/bin"
fi

exec "$build_dir/bin/zorvat"
