#!/usr/bin/env bash
# Fuzzes the BER decoder with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer for a
# bounded time. Usage, from anywhere:
#   fuzz/run.sh [seconds]        # default 20; objects, binary and corpus go to build-fuzz/
# It compiles the framework sources it needs with clang++ (-fsanitize=fuzzer-no-link, see
# fuzz/lib.sh), links fuzz/ber_decode.cpp with -fsanitize=fuzzer, seeds a corpus and runs
# -max_total_time=seconds.
# Exit status 0 means the run ended without a finding.
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
out="$root/build-fuzz"
seconds="${1:-20}"
mkdir -p "$out/corpus"

fuzz_compile class_a/standard platform
fuzz_link standard "$root/fuzz/ber_decode.cpp" "$out/ber_decode"

# Seeds: a few well-formed items and bindings.
seed() { printf "$2" > "$out/corpus/$1"; }
seed int '\x02\x01\xff'
seed uint '\x42\x05\x00\xff\xff\xff\xff'
seed float '\x44\x07\x9f\x78\x04\x3f\x80\x00\x00'
seed u64 '\x44\x06\x9f\x76\x02\x01\x02'
seed oid '\x06\x03\x2b\x06\x01'
seed string '\x04\x81\x03abc'
seed varbind '\x30\x82\x00\x0d\x06\x08\x2b\x06\x01\x02\x01\x01\x03\x00\x43\x01\x64'
seed varbind-ip '\x30\x0c\x06\x04\x2b\x06\x01\x02\x40\x04\x0a\x00\x00\x01'

"$out/ber_decode" -max_total_time="$seconds" -max_len=512 "$out/corpus"
