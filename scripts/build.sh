#!/usr/bin/env bash
# Configures and builds Zorvat into $BUILD_DIR (default: ./build at the top of the project).
# The programs land in $BUILD_DIR/bin: zorvat and the timetable tool zorvat-newdb.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" --log-level=WARNING
cmake --build "$build_dir" -j"$(nproc)"
