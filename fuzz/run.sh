#!/usr/bin/env bash
# Fuzzes the BER decoder with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer for a
# bounded time. Usage, from anywhere:
#   fuzz/run.sh [seconds]        # default 20; objects, binary and corpus go to build-fuzz/
# It compiles the framework sources it needs with clang++ (-fsanitize=fuzzer-no-link), links
# fuzz/ber_decode.cpp with -fsanitize=fuzzer, seeds a corpus and runs -max_total_time=seconds.
# Exit status 0 means the run ended without a finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-fuzz"
seconds="${1:-20}"
cxx="${CXX_FUZZ:-clang++}"
mkdir -p "$out/obj" "$out/corpus"

common=(-std=c++20 -O1 -g -fno-omit-frame-pointer -I"$root" -fmacro-prefix-map="$root/="
        -fsanitize=address,undefined -fno-sanitize-recover=undefined)

compile() { # source module
    local src="$1" module="$2"
    local obj="$out/obj/$module-$(basename "${src%.cpp}").o"
    if [ ! -e "$obj" ] || [ "$src" -nt "$obj" ]; then
        "$cxx" "${common[@]}" -fsanitize=fuzzer-no-link -DQEL_MODULE="\"$module\"" \
            -c "$src" -o "$obj"
    fi
}
objects=()
pids=()
jobs=0
for src in "$root"/class_a/standard/*.cpp "$root"/platform/*.cpp; do
    case "$src" in */platform/*) module=platform ;; *) module=standard ;; esac
    objects+=("$out/obj/$module-$(basename "${src%.cpp}").o")
    compile "$src" "$module" &
    pids+=($!)
    jobs=$((jobs + 1))
    if [ "$jobs" -ge 8 ]; then
        wait "${pids[0]}"
        pids=("${pids[@]:1}")
        jobs=$((jobs - 1))
    fi
done
for pid in "${pids[@]}"; do wait "$pid"; done

"$cxx" "${common[@]}" -fsanitize=fuzzer -DQEL_MODULE='"standard"' \
    "$root/fuzz/ber_decode.cpp" "${objects[@]}" -lACE -lpthread -ldl -o "$out/ber_decode"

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
