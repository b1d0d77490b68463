#!/usr/bin/env bash
# Configures and builds Zorvat into $BUILD_DIR (default: ./build at the top of the project).
# The programs land in $BUILD_DIR/bin: zorvat and the timetable tool zorvat-newdb.
#
# usage: build.sh [TARGET...]   (default: everything)
#   ZORVAT_SANITIZE=address,undefined or thread builds with sanitizers (cmake/Sanitizers.cmake).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

options=(-DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
    -DZORVAT_WARNINGS_AS_ERRORS="${ZORVAT_WARNINGS_AS_ERRORS:-OFF}"
    -DZORVAT_SANITIZE="${ZORVAT_SANITIZE:-}")
# A compiler cache, where the machine has one, makes rebuilds of other checkouts cheap.
if command -v ccache >/dev/null; then
    options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build_dir" "${options[@]}" --log-level=WARNING
targets=()
(($# > 0)) && targets=(--target "$@")
cmake --build "$build_dir" -j"$(nproc)" "${targets[@]}"
