#!/usr/bin/env bash
# Fuzzes the JSON field extraction (fuzz/json_extract.cpp) and the Base64 decoder
# (fuzz/base64_decode.cpp) with libFuzzer and AddressSanitizer (plus UndefinedBehaviorSanitizer),
# each for a bounded time. Usage, from anywhere:
#   fuzz/run_json_base64.sh [seconds]   # per target; default 20
# It compiles the framework sources with clang++ -fsanitize=fuzzer-no-link,address,undefined,
# links each target with -fsanitize=fuzzer,address,undefined, seeds a corpus and runs it with
# -max_total_time=seconds. Objects, binaries, corpora and any crash files go to
# build-fuzz-json-base64/ (ignored by git). Exit status 0 means no target found anything.
# Needs clang++ with libFuzzer (Debian: clang) and ACE (libace-dev).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-fuzz-json-base64"
seconds="${1:-20}"
cxx="${CXX_FUZZ:-clang++}"
jobs="${FUZZ_JOBS:-8}"
mkdir -p "$out/obj"

sanitize=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
common=(-std=c++20 -O1 -g -fno-omit-frame-pointer -I"$root" -fmacro-prefix-map="$root/="
        "${sanitize[@]}")
export cxx out
export common_flags="${common[*]}"

# One object per framework source, rebuilt when the source is newer.
compile_one() {
    local src="$1"
    local module=standard
    case "$src" in */platform/*) module=platform ;; esac
    local obj="$out/obj/$module-$(basename "${src%.cpp}").o"
    if [ ! -e "$obj" ] || [ "$src" -nt "$obj" ]; then
        # shellcheck disable=SC2086
        "$cxx" $common_flags -fsanitize=fuzzer-no-link -DQEL_MODULE="\"$module\"" \
            -c "$src" -o "$obj"
    fi
}
export -f compile_one
printf '%s\n' "$root"/class_a/standard/*.cpp "$root"/platform/*.cpp |
    xargs -P "$jobs" -I{} bash -c 'compile_one "$1"' _ {}
objects=("$out"/obj/*.o)

link_target() { # name
    "$cxx" "${common[@]}" -fsanitize=fuzzer -DQEL_MODULE="\"fuzz\"" \
        "$root/fuzz/$1.cpp" "${objects[@]}" -lACE -lpthread -ldl -o "$out/$1"
}

seed() { # corpus-dir name text
    printf '%b' "$3" > "$1/$2"
}

status=0
for target in json_extract base64_decode; do
    link_target "$target"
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
    echo "== $target: ${seconds}s"
    if ! (cd "$out/findings-$target" &&
          "$out/$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus"); then
        echo "== $target: FINDING (see $out/findings-$target)"
        status=1
    fi
done
exit $status
