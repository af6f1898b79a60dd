#!/usr/bin/env bash
# Fuzzes the JSON field extraction (fuzz/json_extract.cpp) and the Base64 decoder
# (fuzz/base64_decode.cpp) with libFuzzer and AddressSanitizer (plus UndefinedBehaviorSanitizer),
# each for a bounded time. Usage, from anywhere:
#   fuzz/run_json_base64.sh [seconds]   # per target; default 20
# It compiles the framework sources with clang++ -fsanitize=fuzzer-no-link,address,undefined
# (see fuzz/lib.sh), links each target with -fsanitize=fuzzer,address,undefined, seeds a corpus
# and runs it with -max_total_time=seconds. Objects, binaries, corpora and any crash files go to
# build-fuzz-json-base64/ (ignored by git). Exit status 0 means no target found anything.
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
out="$root/build-fuzz-json-base64"
seconds="${1:-20}"

fuzz_compile class_a/standard platform

seed() { # corpus-dir name text
    printf '%b' "$3" > "$1/$2"
}

status=0
for target in json_extract base64_decode; do
    fuzz_link fuzz "$root/fuzz/$target.cpp" "$out/$target"
    corpus="$out/corpus-$target"
    mkdir -p "$corpus" "$out/findings-$target"
    case "$target" in
    json_extract)
        seed "$corpus" object '{a:1,b:[1,2,3],"c":"x,y"}'
        seed "$corpus" nested '{"data":[{"tagpath":"3","vendorid":"0","value":"a\\\\nb"}]}'
        seed "$corpus" list ' {a:1} , {b:2} '
        seed "$corpus" broken '{a:1,,b:[2}'
        ;;
    base64_decode)
        seed "$corpus" man 'TWFu'
        seed "$corpus" pads 'TQ==TWE='
        seed "$corpus" mid 'TW=u'
        seed "$corpus" bad 'TW-u'
        ;;
    esac
    fuzz_run "$out/$target" "$out/findings-$target" "$out/findings-$target" "$corpus" \
        -max_total_time="$seconds" || status=1
done
exit $status
