#!/usr/bin/env bash
# Runs the test suite of one build directory headless. Unit tests use Qt's offscreen
# platform; ctest starts each integration test through tests/integration/with-desktop.sh,
# which gives it a desktop of its own (Xvfb, a private D-Bus session bus, a window manager
# and a tray host).
set -euo pipefail
build_dir=${1:?usage: run-tests.sh BUILD_DIR}

export QT_QPA_PLATFORM=offscreen
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
trap 'rm -rf "$runtime_dir"' EXIT
export XDG_RUNTIME_DIR="$runtime_dir"
# Qt keeps a few allocations for the life of the process; leaks are not what this run hunts.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
