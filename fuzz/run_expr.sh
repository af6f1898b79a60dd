#!/usr/bin/env bash
# Fuzzes the expression parser and evaluator (fuzz/expr_parse.cpp) with libFuzzer and
# AddressSanitizer (plus UndefinedBehaviorSanitizer) for a bounded time. Usage, from anywhere:
#   fuzz/run_expr.sh [seconds]   # default 20 (-max_total_time)
# It compiles the framework sources the evaluator needs (standard, platform, security,
# extended, exp_eval) with clang++ -fsanitize=fuzzer-no-link,address,undefined, links the
# target with -fsanitize=fuzzer,address,undefined, seeds a corpus with typical expressions and
# runs it. Objects, binary, corpus and any crash files go to build-fuzz-expr/ (ignored by
# git). Exit status 0 means the run ended without a finding. Not part of the CMake build.
# Needs clang++ with libFuzzer (Debian: clang) and ACE (libace-dev).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-fuzz-expr"
seconds="${1:-20}"
cxx="${CXX_FUZZ:-clang++}"
jobs="${FUZZ_JOBS:-8}"
mkdir -p "$out/obj" "$out/corpus" "$out/findings"

sanitize=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
common=(-std=c++20 -O1 -g -fno-omit-frame-pointer -I"$root" -fmacro-prefix-map="$root/="
        "${sanitize[@]}")
export cxx out
export common_flags="${common[*]}"

# One object per framework source, rebuilt when the source is newer; the module name is the
# source's folder, as the CMake build sets it.
compile_one() {
    local src="$1"
    local module
    module=$(basename "$(dirname "$src")")
    local obj="$out/obj/$module-$(basename "${src%.cpp}").o"
    if [ ! -e "$obj" ] || [ "$src" -nt "$obj" ]; then
        # shellcheck disable=SC2086
        "$cxx" $common_flags -fsanitize=fuzzer-no-link -DQEL_MODULE="\"$module\"" \
            -DQEL_DEFAULT_SHARED_KEY='"00-00-00-00"' -c "$src" -o "$obj"
    fi
}
export -f compile_one
printf '%s\n' "$root"/class_a/standard/*.cpp "$root"/platform/*.cpp \
    "$root"/class_a/security/*.cpp "$root"/class_a/extended/*.cpp \
    "$root"/class_a/exp_eval/*.cpp |
    xargs -P "$jobs" -I{} bash -c 'compile_one "$1"' _ {}

"$cxx" "${common[@]}" -fsanitize=fuzzer -DQEL_MODULE='"fuzz"' "$root/fuzz/expr_parse.cpp" \
    "$out"/obj/*.o -lACE -lpthread -ldl -o "$out/expr_parse"

seed() { # name text
    printf '%s' "$2" > "$out/corpus/$1"
}
seed arithmetic '[8 - 2 - 1 * 3 / (4 + 5)]'
seed logic '[a || b && !c ? 1 : 2]'
seed relations "[\$LEN('abc') <= 3, 1 != 2]"
seed functions "[\$IF(\$MATCH(\$UCASE('ab'), 'A[a-c]'), \$MID('abcdef', 1, 3), \$DEFAULT())]"
seed conversions "[\$IP('10.0.0.1', 6), \$INT('-5'), \$BYTES('01-02'), \$TEXT('41-42')]"
seed quotes "'a+b' \"c,d\" '1.2.3.4:67' '[::1]:547'"
seed cipher "[\$DECRYPT(\$ENCRYPT('01-02-03')), \$SHA1('61'), \$BASE64.ENCODE('Man')]"
seed eval "[\$EVAL('[1+2]'), \$TIME.FORMAT.UTC(0, '%Y'), -5, 3*-2]"
seed literal ' plain text '

echo "== expr_parse: ${seconds}s"
cd "$out/findings"
"$out/expr_parse" -max_total_time="$seconds" -max_len=1024 -print_final_stats=1 "$out/corpus"
