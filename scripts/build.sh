#!/usr/bin/env bash
# Configures and builds Zorvat into $BUILD_DIR (default: ./build at the top of the project).
# The programs land in $BUILD_DIR/bin: zorvat and the timetable tool zorvat-newdb.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

options=(-DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
    -DZORVAT_WARNINGS_AS_ERRORS="${ZORVAT_WARNINGS_AS_ERRORS:-OFF}")
# A compiler cache, where the machine has one, makes rebuilds of other checkouts cheap.
if command -v ccache >/dev/null; then
    options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build_dir" "${options[@]}" --log-level=WARNING
cmake --build "$build_dir" -j"$(nproc)"
