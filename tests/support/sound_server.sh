#!/usr/bin/env bash
# A private sound server for tests and benchmarks that play real audio: PulseAudio with one
# null output sink, "bell" (48000 Hz, mono, 16-bit), whose monitor source records what is played.
# Each server has its own runtime folder and socket, so parallel tests never share one, and
# nothing reaches the machine's own sound.
#
# As a command, it runs COMMAND with a server of its own and stops the server afterwards:
#   sound_server.sh COMMAND [ARGS...]
# Sourced, it offers start_sound_server FOLDER and stop_sound_server; start_sound_server exports
# PULSE_SERVER (the clients' way to it) and sets sound_server_pid. start_recording RAW and
# stop_recording keep what the sink plays for zorvat-sound-spans to measure. Both forms leave
# SOUND_SINK=bell and SOUND_MONITOR=bell.monitor in the environment, and SOUND_SERVER_SCRIPT
# and SOUND_SERVER_FOLDER, with which a test that ended the server starts it again:
#   bash -c 'source "$SOUND_SERVER_SCRIPT" && start_sound_server "$SOUND_SERVER_FOLDER"'

export SOUND_SINK=bell
export SOUND_MONITOR=bell.monitor
# The sink as the tests load it again after unloading it.
export SOUND_SINK_MODULE_ARGS="sink_name=bell rate=48000 channels=1 format=s16le"
SOUND_SERVER_SCRIPT=$(realpath "${BASH_SOURCE[0]}")
export SOUND_SERVER_SCRIPT
sound_server_pid=

start_sound_server() {
    local dir=$1
    mkdir -p "$dir/home" "$dir/runtime"
    chmod 700 "$dir/runtime"
    # HOME and XDG_RUNTIME_DIR keep the server's cookie and state in the folder; no autospawn
    # of a server elsewhere for a client that cannot reach this one.
    printf 'autospawn = no\n' >"$dir/client.conf"
    export PULSE_CLIENTCONFIG=$dir/client.conf
    HOME=$dir/home XDG_RUNTIME_DIR=$dir/runtime PULSE_RUNTIME_PATH=$dir/runtime/pulse \
        pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=false \
        --disable-shm=yes --log-target=stderr \
        -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
        -L "module-null-sink $SOUND_SINK_MODULE_ARGS" >"$dir/server.log" 2>&1 &
    sound_server_pid=$!
    export PULSE_SERVER=unix:$dir/native
    export SOUND_SERVER_FOLDER=$dir
    local tries
    for ((tries = 0; tries < 100; tries++)); do
        pactl info >/dev/null 2>&1 && break
        kill -0 "$sound_server_pid" 2>/dev/null || tries=100
        sleep 0.05
    done
    if ((tries >= 100)); then
        echo "sound_server: the sound server did not start:" >&2
        cat "$dir/server.log" >&2
        return 1
    fi
    # An idle null sink plays in blocks of two seconds, so a recording would start up to two
    # seconds late. A listener with a short latency keeps its blocks short; it ends with the
    # server. Its first bytes say that the sink has taken up the short blocks.
    parec --device="$SOUND_MONITOR" --raw --latency-msec=10 2>/dev/null |
        { head -c 2 >"$dir/listening"; cat >/dev/null; } &
    for ((tries = 0; tries < 100; tries++)); do
        [[ -s $dir/listening ]] && return 0
        sleep 0.05
    done
    echo "sound_server: no sound came from the sink's monitor" >&2
    return 1
}

# start_recording RAW: from now on, what the sink plays goes into RAW (48000 Hz mono 16-bit),
# each read stamped with the real clock, through zorvat-sound-spans ($sound_spans); then
# "$sound_spans" spans RAW measures it.
recorder=
recording_writer=
start_recording() {
    mkfifo "$1.samples"
    "${sound_spans:?path of zorvat-sound-spans}" record "$1" <"$1.samples" &
    recording_writer=$!
    parec --device="$SOUND_MONITOR" --raw --format=s16le --rate=48000 --channels=1 --latency-msec=5 \
        >"$1.samples" 2>"$1.parec.log" &
    recorder=$!
}

# stop_recording: ends the recording; false when it could not be written.
stop_recording() {
    [[ -n $recorder ]] || return 0
    kill -TERM "$recorder" 2>/dev/null || true
    wait "$recorder" 2>/dev/null || true
    recorder=
    local status=0
    wait "$recording_writer" || status=$?
    recording_writer=
    return "$status"
}

stop_sound_server() {
    [[ -n $sound_server_pid ]] || return 0
    kill -TERM "$sound_server_pid" 2>/dev/null || true
    wait "$sound_server_pid" 2>/dev/null || true
    sound_server_pid=
    # A server a test started again in the same folder.
    pactl exit >/dev/null 2>&1 || true
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    set -euo pipefail
    (($# > 0)) || {
        echo "usage: sound_server.sh COMMAND [ARGS...]" >&2
        exit 2
    }
    folder=$(mktemp -d "${TMPDIR:-/tmp}/zorvat-sound.XXXXXX")
    trap 'stop_sound_server; rm -rf "$folder"' EXIT
    start_sound_server "$folder"
    status=0
    "$@" || status=$?
    exit "$status"
fi
