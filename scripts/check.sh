#!/usr/bin/env bash
# `make check`: every stage of the Makefile's check, each test stage beside the next stages'
# builds: build-asan/ (clang's) beside the tests of build/, then the header-alone checks of
# build/ (g++) and build-asan/ (clang), and beside them the fuzz stage, beside the sanitized
# tests. build-asan/ is built at the lowest CPU priority, so the tests keep the processor time
# they ask for and the build takes what their waits leave idle; the header checks (with a third
# of the jobs) and the fuzz stage run at the tests' own priority (below). What runs behind writes
# to a log that is shown when it fails. Each stage's time is said as it ends.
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

# Starts make with the targets in the background, in a process group of its own, at the
# lowest CPU priority and with the check's jobs, or at the priority and jobs given.
behind() { # [-n niceness] [-j jobs] name target...
    local niceness=19 make_jobs=$jobs
    if [ "$1" = -n ]; then
        niceness=$2
        shift 2
    fi
    if [ "$1" = -j ]; then
        make_jobs=$2
        shift 2
    fi
    local name=$1
    shift
    set -m
    nice -n "$niceness" "${make_[@]}" JOBS="$make_jobs" "$@" >"$logs/$name.log" 2>&1 &
    behind_pids+=($!)
    behind_names+=("$name")
    set +m
}

# Waits for the background makes, taking each as it ends; a failure ends the check with its
# log's end at once, and the EXIT trap stops the others.
join() {
    local pid status i name
    while [ "${#behind_pids[@]}" -gt 0 ]; do
        status=0
        pid=
        wait -n -p pid "${behind_pids[@]}" || status=$?
        if [ -z "$pid" ]; then
            said "the background makes were lost"
            exit 1
        fi
        for i in "${!behind_pids[@]}"; do
            [ "${behind_pids[$i]}" = "$pid" ] && break
        done
        name=${behind_names[$i]}
        unset 'behind_pids[i]' 'behind_names[i]'
        if [ "$status" -ne 0 ]; then
            tail -60 "$logs/$name.log"
            said "$name failed"
            exit "$status"
        fi
        said "$name done"
    done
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
# The header checks and the fuzz stage keep the tests' priority. At the lowest one they waited
# for the sanitized tests, which keep the processor busy, and then made the check's tail; the
# checks take a third of the jobs instead, and the fuzz stage's runs, one after the other on
# one core each, are bounded by the clock.
behind -n 0 -j $(((jobs + 2) / 3)) headers build-headers build-asan-headers
behind -n 0 fuzz fuzz
stage test-asan
join
said "every stage passed"
