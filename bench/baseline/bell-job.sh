#!/usr/bin/env bash
# The baseline's bell job: what a school could have cron (or a systemd timer) run at each bell
# time instead of the bell program. It rings COUNT times on the serial port DEVICE: opening the
# port raises DTR, the start character "0" starts the ring, closing the port drops DTR (hupcl)
# and ends it. Ring and gap are counted like the program's, in ticks of 50 ms: LENGTH+1 and
# GAP+1 ticks.
#
# usage: bell-job.sh DEVICE [COUNT LENGTH GAP]   (defaults 3 20 50, the program's own)
set -euo pipefail

device=${1:?serial device}
count=${2:-3}
length=${3:-20}
gap=${4:-50}

# Seconds as "s.mmm" for sleep, without a process of their own.
printf -v ring '%d.%03d' $(((length + 1) * 50 / 1000)) $(((length + 1) * 50 % 1000))
printf -v pause '%d.%03d' $(((gap + 1) * 50 / 1000)) $(((gap + 1) * 50 % 1000))

for ((i = 1; i <= count; i++)); do
    exec 3>"$device"
    printf 0 >&3
    sleep "$ring"
    exec 3>&-
    ((i < count)) && sleep "$pause"
done
exit 0
