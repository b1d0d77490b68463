#!/usr/bin/env bash
# The bell service's unit as systemd reads it: it must pass `systemd-analyze verify`, and its
# exposure level (`systemd-analyze security`, offline) must be 2.0 or below; the level is printed.
# The unit's program is the one just built, for verify checks that it exists; that program
# must link neither Qt Gui nor Qt Widgets.
#
# usage: test_service_unit.sh UNIT_FILE BELL_SERVICE
set -euo pipefail

unit=${1:?path of the unit file}
service=${2:?path of zorvat-bell-service}

folder=$(mktemp -d "${TMPDIR:-/tmp}/zorvat-unit.XXXXXX")
trap 'rm -rf "$folder"' EXIT
copy=$folder/$(basename "$unit")
sed "s|^ExecStart=.*|ExecStart=$service|" "$unit" >"$copy"

systemd-analyze verify "$copy" || {
    echo "FAIL: systemd-analyze verify refused the unit" >&2
    exit 1
}
report=$(systemd-analyze security --offline=true --no-pager "$copy")
level=$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p' <<<"$report")
[[ -n $level ]] || {
    echo "FAIL: no exposure level in:" >&2
    echo "$report" >&2
    exit 1
}
awk -v level="$level" 'BEGIN { exit !(level <= 2.0) }' || {
    echo "FAIL: exposure level $level, above 2.0:" >&2
    grep '✗' <<<"$report" >&2
    exit 1
}
echo "PASS: the unit passes verify; exposure level $level"
grep '✗' <<<"$report" | sed 's/^/  still open: /' || true

# The service runs where no desktop is: none of Qt's graphical parts may come with it. (libpulse
# brings libX11 along, for the sound server's X11 properties; it is never opened without one.)
if graphics=$(ldd "$service" | grep -E 'libQt6(Gui|Widgets|Multimedia|OpenGL)'); then
    echo "FAIL: the bell service links Qt's graphical libraries:" >&2
    echo "$graphics" >&2
    exit 1
fi
echo "PASS: the bell service links neither Qt Gui nor Qt Widgets"
