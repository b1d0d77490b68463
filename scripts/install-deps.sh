#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Zorvat need.
# Quiet and quick when everything is already there; run as root when something is missing.
set -euo pipefail

# qt6-base-dev brings the OpenGL headers and libraries (libgl-dev, libglx-dev, libopengl-dev)
# that Qt's CMake files look for, and the offscreen and X11 platform plugins.
packages=(
    build-essential
    cmake
    # also Qt's print support (QPrinter, QPrintDialog) and PDF writer: the timetable on paper
    qt6-base-dev
    libqt6sql6-sqlite
    qt6-serialport-dev
    # Qt's own Arabic texts: the standard buttons of message boxes, the edit menus
    qt6-translations-l10n
    # the sound bell: it plays through PulseAudio (or PipeWire's PulseAudio server), speaking to
    # the server itself so as to follow a server that goes and comes back; libsndfile decodes a
    # school's sound file (WAV, FLAC, OGG, MP3)
    libpulse-dev
    pkg-config
    libsndfile1-dev
    # with no sound server to reach (the bell service at boot), the sound bell plays on the sound
    # card itself through ALSA
    libasound2-dev
    # the bell service tells the service manager that it is ready, its status, and feeds its
    # watchdog; systemd-analyze checks its unit
    libsystemd-dev
    systemd
    # Hijri dates in Umm al-Qura and the tabular civil reckoning
    libicu-dev
    # the school's holidays from and to iCalendar files
    libical-dev
    # an announcement recorded from the microphone: Qt Multimedia's audio source
    qt6-multimedia-dev
    # tests and benchmarks of the sound bell: a private sound server with a null sink, parec and
    # pactl to record it and change it
    pulseaudio
    pulseaudio-utils
    fonts-noto-core
    # the printed page's test turns the PDF into images (pdftoppm) and text (pdftotext)
    poppler-utils
    faketime
    xvfb
    xauth
    # the start-up benchmark: the X server's Damage extension reports a window's first paint
    libxcb-damage0-dev
    xdotool
    # the Debian package: cpack scans the programs with file and dpkg-shlibdeps; the package
    # test runs the maintainer scripts under fakeroot when not root, and checks the package
    # with lintian
    file
    dpkg-dev
    fakeroot
    lintian
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [[ $status == installed ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

if ((EUID != 0)); then
    echo "install-deps: missing packages: ${missing[*]}; run this script as root (e.g. with sudo)" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
