#!/usr/bin/env bash
# Configures and builds Zorvat into $BUILD_DIR (default: ./build at the top of the project).
# The programs land in $BUILD_DIR/bin: zorvat and the timetable tool zorvat-newdb.
#
# usage: build.sh [TARGET...]   (default: everything)
#   ZORVAT_SANITIZE=address,undefined or thread builds with sanitizers (cmake/Sanitizers.cmake).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

# BUILD_TYPE (default RelWithDebInfo), ZORVAT_WARNINGS_AS_ERRORS (default OFF) and
# ZORVAT_SANITIZE (default none) are passed only when set, so a later build of the same folder
# without them (bench/run.sh, say) keeps what the folder was configured with instead of
# rebuilding everything with other flags.
options=()
[[ -z ${BUILD_TYPE:-} ]] || options+=(-DCMAKE_BUILD_TYPE="$BUILD_TYPE")
[[ -z ${ZORVAT_WARNINGS_AS_ERRORS:-} ]] || options+=(-DZORVAT_WARNINGS_AS_ERRORS="$ZORVAT_WARNINGS_AS_ERRORS")
[[ -z ${ZORVAT_SANITIZE:-} ]] || options+=(-DZORVAT_SANITIZE="$ZORVAT_SANITIZE")
# A compiler cache, where the machine has one, makes rebuilds of other checkouts cheap.
if command -v ccache >/dev/null; then
    options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build_dir" "${options[@]}" --log-level=WARNING
targets=()
(($# == 0)) || targets=(--target "$@")
cmake --build "$build_dir" -j"$(nproc)" "${targets[@]}"
