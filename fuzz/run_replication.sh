#!/usr/bin/env bash
# Fuzzes the reader of one replicated record's text (fuzz/replicated_record.cpp) with
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, for a bounded number of inputs
# and time. Usage, from anywhere:
#   fuzz/run_replication.sh [seconds] [inputs]   # whichever comes first;
#                                                # default 60 (-max_total_time) and 100000 (-runs)
# Objects, the binary, its corpus and any crash files go to build-fuzz-replication/ (ignored by
# git). Exit status 0 means the target found nothing. Not part of the CMake build.
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
out="$root/build-fuzz-replication"
seconds="${1:-60}"
inputs="${2:-100000}"

fuzz_compile class_a/standard platform host/console/CReplicatedRecord.cpp

corpus="$out/corpus"
mkdir -p "$corpus"
# The first byte even: "sync_" goes before the rest.
printf '\x00keyvalue\n_event_operation=add\n_event_server=2\n_event_time=2026-01-02 03:04:05\nkey=a\nvalue=1\n' \
    > "$corpus/keyvalue"
printf '\x00address_binding\n_event_operation=modify\nquery=2\nquery.address=10.0.0.1\noid=7\nstate=1\n' \
    > "$corpus/query"
printf '\x00domain\n_event_operation=del\nq.name=a\n_overwrite=1\ndomains+=b,c\n' > "$corpus/copy"
printf '\x01sync_x\n_event_operation=add\n_event_operation=del\nkey=a\\nb\n' > "$corpus/twice"

fuzz_link fuzz "$root/fuzz/replicated_record.cpp" "$out/replicated_record"
findings="$out/findings"
mkdir -p "$findings" "$out/work"
fuzz_run "$out/replicated_record" "$findings" "$out/work" "$corpus" "${fuzz_options[@]}" \
    -runs="$inputs" -max_total_time="$seconds" -max_len=4096 -timeout=20 \
    -artifact_prefix="$findings/"
