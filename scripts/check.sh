#!/usr/bin/env bash
# `make check`: every stage of the Makefile's check, each test stage beside the next stages'
# builds: build-asan/ (clang's) beside the tests of build/, then the header-alone checks of
# build/ (g++) and build-asan/ (clang), and beside them the fuzz stage, beside the sanitized
# tests. What runs behind has the lowest CPU priority, so the tests keep the processor time they
# ask for and the builds take what their waits leave idle; its output goes to a log that is
# shown when it fails. The fuzz stage starts with the header checks, not after them: its short
# runs one after the other take minutes however idle the processor is. Each stage's time is
# said as it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
make_=("${MAKE:-make}" --no-print-directory -o deps)
logs=build-logs
mkdir -p "$logs"
behind_pids=()
behind_names=()
jobs=${JOBS:-$(nproc)}

started=$(date +%s)
said() { echo "== check: $1 ($(($(date +%s) - started)) s)"; }

stop_behind() {
    local pid
    for pid in "${behind_pids[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    behind_pids=()
    behind_names=()
}
trap stop_behind EXIT
trap 'exit 130' INT TERM

# Starts make with the targets in the background, in a process group of its own.
behind() { # name target...
    local name=$1
    shift
    set -m
    nice -n 19 "${make_[@]}" JOBS="$jobs" "$@" >"$logs/$name.log" 2>&1 &
    behind_pids+=($!)
    behind_names+=("$name")
    set +m
}

# Waits for each background make; a failure ends the check with its log's end.
join() {
    local i status
    for i in "${!behind_pids[@]}"; do
        status=0
        wait "${behind_pids[$i]}" || status=$?
        if [ "$status" -ne 0 ]; then
            unset 'behind_pids[i]'
            tail -60 "$logs/${behind_names[$i]}.log"
            said "${behind_names[$i]} failed"
            exit "$status"
        fi
        said "${behind_names[$i]} done"
    done
    behind_pids=()
    behind_names=()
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
behind headers build-headers build-asan-headers
behind fuzz fuzz
stage test-asan
join
said "every stage passed"
