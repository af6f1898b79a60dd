#!/usr/bin/env bash
# Fuzzes the expression parser and evaluator (fuzz/expr_parse.cpp) with libFuzzer and
# AddressSanitizer (plus UndefinedBehaviorSanitizer) for a bounded time. Usage, from anywhere:
#   fuzz/run_expr.sh [seconds]   # default 20 (-max_total_time)
# It compiles the framework sources the evaluator needs (standard, platform, security,
# extended, exp_eval) with clang++ -fsanitize=fuzzer-no-link,address,undefined (see
# fuzz/lib.sh), links the target with -fsanitize=fuzzer,address,undefined, seeds a corpus with
# typical expressions and runs it. Objects, binary, corpus and any crash files go to
# build-fuzz-expr/ (ignored by git). Exit status 0 means the run ended without a finding. Not
# part of the CMake build.
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
out="$root/build-fuzz-expr"
seconds="${1:-20}"
mkdir -p "$out/corpus" "$out/findings"

fuzz_compile class_a/standard platform \
    class_a/ace_ext class_a/security class_a/extended class_a/exp_eval
fuzz_link fuzz "$root/fuzz/expr_parse.cpp" "$out/expr_parse"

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
seed clock "[\$TIME('%S'), \$DATE(), \$DAY(), \$MONTH('integer'), \$YEAR(), \$TIME.UTC()]"
# Near the nesting limit (1000 levels), so that mutations cross it; -max_len leaves room for
# the two-character steps of a chain of operators.
seed deep-not "[$(printf '!%.0s' $(seq 999))true]"
seed deep-sum "[$(printf '1+%.0s' $(seq 999))1]"

echo "== expr_parse: ${seconds}s"
cd "$out/findings"
"$out/expr_parse" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$out/corpus"
