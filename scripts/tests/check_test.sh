#!/usr/bin/env bash
# scripts/check.sh on a copy of itself in a made-up tree, with a stand-in for make that writes
# each call's targets and jobs to a journal and fails or holds on the targets its environment
# names: the stages run in their order with the background makes beside them, and a failure in
# the foreground or behind ends the check at once with the failing log, leaving no make running.
#
# usage: check_test.sh SOURCE_DIR
set -uo pipefail

src=${1:?source folder}
work=$(mktemp -d "${TMPDIR:-/tmp}/qel-check-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

fail() {
  echo "FAILED: $*"
  failed=1
}

mkdir -p "$work/tree/scripts"
cp "$src/scripts/check.sh" "$work/tree/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$work/tree/scripts/deps.sh"
chmod 755 "$work/tree/scripts/deps.sh"
# The stand-in: "start T JOBS=N pid" and "end T" for each target T; FAIL names a target that
# fails with status 3 once AWAIT's target has started, HOLD one that runs until it is stopped.
cat >"$work/make" <<'MAKE'
#!/usr/bin/env bash
jobs= targets=() skip=
for a in "$@"; do
  if [ -n "$skip" ]; then skip=; continue; fi
  case $a in
    JOBS=*) jobs=${a#JOBS=} ;;
    -o) skip=1 ;;
    -*) ;;
    *) targets+=("$a") ;;
  esac
done
for t in "${targets[@]}"; do
  echo "start $t JOBS=$jobs $$" >>"$JOURNAL"
  echo "log of $t"
  if [ "$t" = "${FAIL:-}" ]; then
    until [ -z "${AWAIT:-}" ] || grep -q "^start $AWAIT " "$JOURNAL"; do sleep 0.05; done
    echo "$t broke"
    exit 3
  fi
  if [ "$t" = "${HOLD:-}" ]; then while :; do sleep 0.05; done; fi
  echo "end $t" >>"$JOURNAL"
done
MAKE
chmod 755 "$work/make"

# run NAME [VAR=value...]: check.sh with the stand-in, JOBS=6; its output in $work/NAME.out,
# its journal in $work/NAME.journal, its status in $status.
run() {
  local name=$1
  shift
  : >"$work/$name.journal"
  (cd "$work/tree" && env MAKE="$work/make" JOBS=6 JOURNAL="$work/$name.journal" "$@" \
    timeout 60 ./scripts/check.sh) >"$work/$name.out" 2>&1
  status=$?
}

# No make of the run is left once the check has ended.
none_left() { # name
  local pid
  for pid in $(awk '$1 == "start" { print $4 }' "$work/$1.journal"); do
    if kill -0 "$pid" 2>/dev/null; then
      fail "$1: make $pid still runs"
      kill -9 "$pid" 2>/dev/null
    fi
  done
}

# Every stage passes: the order, the jobs behind and the last word.
run passes
[ "$status" -eq 0 ] || fail "passes: status $status: $(cat "$work/passes.out")"
grep -q '^== check: every stage passed' "$work/passes.out" || fail "passes: no last word"
order=$(awk '{ print $1, $2 }' "$work/passes.journal" | tr '\n' ',')
for before_after in "end build-tree,start test" "start build-asan-tree,end test" \
    "end test,start build-headers" "end test,start fuzz" "end build-headers,start build-asan-headers"; do
  first=${before_after%%,*} second=${before_after#*,}
  case $order in
    *"$first"*"$second"*) ;;
    *) fail "passes: '$first' is not before '$second' in $order" ;;
  esac
done
grep -q '^start build-headers JOBS=2 ' "$work/passes.journal" || fail "passes: the header checks do not take a third of the jobs"
grep -q '^start fuzz JOBS=6 ' "$work/passes.journal" || fail "passes: the fuzz stage does not take the jobs"
none_left passes

# A stage behind fails while another one behind still runs: the check ends with the failing
# one's log and status, and stops the other.
run behind_fails FAIL=fuzz HOLD=build-headers AWAIT=build-headers
[ "$status" -eq 3 ] || fail "behind_fails: status $status"
grep -q '^fuzz broke' "$work/behind_fails.out" || fail "behind_fails: the failing log is not shown"
grep -q '^== check: fuzz failed' "$work/behind_fails.out" || fail "behind_fails: the failure is not said"
none_left behind_fails

# The foreground stage fails while the stage behind it runs: the check ends and stops it.
run front_fails FAIL=test HOLD=build-asan-tree AWAIT=build-asan-tree
[ "$status" -eq 3 ] || fail "front_fails: status $status"
grep -q 'every stage passed' "$work/front_fails.out" && fail "front_fails: said it passed"
none_left front_fails

exit "$failed"
