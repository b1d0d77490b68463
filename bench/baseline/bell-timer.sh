#!/usr/bin/env bash
# The baseline's scheduler: starts the bell job at each bell time of a schedule, as cron does
# at a minute's start or a systemd timer with AccuracySec=1ms at its second. It waits with the
# shell's own timed read (no process per wait), starts each job in the background as cron
# does, and like cron keeps running after the last bell until it is ended.
#
# usage: bell-timer.sh SCHEDULE
#   SCHEDULE  one bell a line, in time order: EPOCH_SECONDS DEVICE COUNT LENGTH GAP
#             (the arguments of bell-job.sh after the time)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
schedule=${1:?schedule file}

# A pipe that never carries data: reading it with a time-out is a sleep without a new process.
never=$(mktemp -u "${TMPDIR:-/tmp}/bell-timer.XXXXXX")
mkfifo "$never"
exec {wait_fd}<>"$never"
rm -f "$never"

while read -r due device count length gap; do
    [[ -n $due ]] || continue
    # Microseconds left until the bell's second (EPOCHREALTIME: seconds and microseconds).
    now=${EPOCHREALTIME//[!0-9]/}
    left=$((due * 1000000 - 10#$now))
    if ((left > 0)); then
        read -r -t "$(printf '%d.%06d' $((left / 1000000)) $((left % 1000000)))" -u "$wait_fd" || true
    fi
    bash "$here/bell-job.sh" "$device" "$count" "$length" "$gap" &
done <"$schedule"
wait
read -r -u "$wait_fd" || true
