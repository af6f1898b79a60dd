#!/usr/bin/env bash
# `make check`: every stage of the Makefile's check, each test stage beside the next stages'
# builds: build-asan/ (clang's) beside the tests of build/, then the header-alone checks of
# build/ (g++) and build-asan/ (clang) and the fuzz stage, one after the other, beside the
# sanitized tests. What runs behind has the lowest CPU priority, so the tests keep the processor
# time they ask for and the builds take what their waits leave idle; its output goes to a log
# that is shown when it fails. Each stage's time is said as it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
make_=("${MAKE:-make}" --no-print-directory -o deps)
logs=build-logs
mkdir -p "$logs"
behind_pid=
behind_name=
jobs=${JOBS:-$(nproc)}

started=$(date +%s)
said() { echo "== check: $1 ($(($(date +%s) - started)) s)"; }

stop_behind() {
    if [ -n "$behind_pid" ]; then
        kill -TERM -- "-$behind_pid" 2>/dev/null || true
        wait "$behind_pid" 2>/dev/null || true
        behind_pid=
    fi
}
trap stop_behind EXIT
trap 'exit 130' INT TERM

# Starts make with the targets in the background, in a process group of its own.
behind() { # name target...
    behind_name=$1
    shift
    set -m
    nice -n 19 "${make_[@]}" JOBS="$jobs" "$@" >"$logs/$behind_name.log" 2>&1 &
    behind_pid=$!
    set +m
}

# Waits for the background make; its failure ends the check with its log's end.
join() {
    local status=0
    wait "$behind_pid" || status=$?
    behind_pid=
    if [ "$status" -ne 0 ]; then
        tail -60 "$logs/$behind_name.log"
        said "$behind_name failed"
        exit "$status"
    fi
    said "$behind_name done"
}

# A stage in the foreground.
stage() { # target...
    "${make_[@]}" JOBS="$jobs" "$@"
    said "$* done"
}

./scripts/deps.sh
stage build-tree
behind build-asan build-asan-tree
stage test
join
# build-asan/ is made: the sanitized tests do not configure it again while its header check
# builds in it.
make_+=(-o build-asan-tree)
behind headers-and-fuzz build-headers build-asan-headers fuzz
stage test-asan
join
said "every stage passed"
