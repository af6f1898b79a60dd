#!/usr/bin/env bash
# The layering check on small made-up trees, the configuration's refusal of dependencies that
# are not declared before their users, and the link of a module's programs, which refuses a
# call into a layer the module does not declare.
#
# usage: check_layers_test.sh SOURCE_DIR CMAKE [CXX_COMPILER]
set -uo pipefail

root=${1:?source folder}
cmake=${2:-cmake}
cxx=${3:-c++}
check=$root/scripts/check_layers.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/qel-layers-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

fail() {
  echo "FAILED: $*"
  failed=1
}

# put FILE LINE...: writes the lines as the file's content below the tree.
put() {
  local file=$tree/$1
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}

# --- A tree whose includes keep to the declared layers, nested layers and the exception
# included.
tree=$work/good
put platform/P.h '#pragma once'
put class_a/low/L.h '#include "platform/P.h"'
put class_a/mid/M.h '#include "class_a/low/L.h"'
put class_a/mid/inner/I.h '#include "class_a/mid/M.h"'
put class_a/top/T.cpp '#include "class_a/mid/M.h"' '#include "class_a/low/L.h"' '#include <platform/P.h>'
put class_a/top/tests/TTest.cpp '#include "class_a/top/T.h"' '#include "class_a/low/tests/Support.h"'
put class_a/low/Notes.cpp '// #include "class_a/top/T.h" is what low must never do' '#include <vector>'
put class_a/ace_ext/A.cpp '#include "class_a/extended/E.h"'
put class_a/extended/E.h '#include "class_a/ace_ext/A.h"' '#include "class_a/security/S.h"'
put class_a/security/S.h '#include "platform/P.h"'
put host/H.cpp '#include "class_a/top/T.h"'
put class_b/plug/P.cpp '#include "class_a/top/T.h"'
printf '%s\n' 'platform platform' 'low class_a/low platform' 'mid class_a/mid low' \
  'inner class_a/mid/inner mid' 'top class_a/top mid' 'ace_ext class_a/ace_ext platform' \
  'security class_a/security platform' 'extended class_a/extended ace_ext security' \
  'host host top' >"$work/good.txt"
output=$("$check" "$tree" "$work/good.txt" 2>&1)
status=$?
[[ $status -eq 0 ]] || fail "the good tree is refused ($status): $output"
[[ $output == "Layering holds for 9 layers." ]] || fail "good tree: $output"

# --- The same tree with one stray include of each kind.
tree=$work/bad
cp -r "$work/good" "$tree"
put class_a/low/Up.cpp '#  include "class_a/mid/M.h"'
put class_a/top/tests/Side.cpp '#include <class_a/side/S.h>'
put class_a/side/S.h '#pragma once'
put class_a/mid/inner/Skip.cpp '#include "class_a/low/L.h"' '#include "class_a/top/T.h"'
put class_a/mid/Down.cpp '#include "class_a/mid/inner/I.h"'
put class_a/top/Stray.cpp '#include "class_a/stray/X.h"'
put class_a/ace_ext/Beyond.cpp '#include "class_a/security/S.h"'
put class_a/low/tests/Host.cpp '#include "host/H.h"'
put class_b/plug/Host.cpp '#include "host/H.h"'
put host/Plug.cpp '#include "class_b/plug/P.h"'
cp "$work/good.txt" "$work/bad.txt"
echo 'side class_a/side platform' >>"$work/bad.txt"
expected=$(cat <<'EOF'
class_a/low/Up.cpp:1: layer 'low' includes 'class_a/mid/M.h' of 'mid', which it does not declare
class_a/mid/Down.cpp:1: layer 'mid' includes 'class_a/mid/inner/I.h' of 'inner', which it does not declare
class_a/mid/inner/Skip.cpp:2: layer 'inner' includes 'class_a/top/T.h' of 'top', which it does not declare
class_a/top/Stray.cpp:1: layer 'top' includes 'class_a/stray/X.h', which lies in no layer's folder
class_a/top/tests/Side.cpp:1: layer 'top' includes 'class_a/side/S.h' of 'side', which it does not declare
class_a/ace_ext/Beyond.cpp:1: layer 'ace_ext' includes 'class_a/security/S.h' of 'security', which it does not declare
host/Plug.cpp:1: layer 'host' includes 'class_b/plug/P.h', which lies in no layer's folder
class_a/low/tests/Host.cpp:1: 'host/H.h' is the host's; nothing in class_a/ includes host/
class_b/plug/Host.cpp:1: 'host/H.h' is the host's; nothing in class_b/ includes host/
9 include(s) break the layering (declared in BAD)
EOF
)
output=$("$check" "$tree" "$work/bad.txt" 2>&1)
status=$?
[[ $status -eq 1 ]] || fail "the bad tree passes ($status)"
[[ $output == "${expected/BAD/$work/bad.txt}" ]] ||
  fail "bad tree:"$'\n'"$output"$'\n'"expected:"$'\n'"${expected/BAD/$work/bad.txt}"

# --- Dependencies that are unknown, or declared only after their users, fail the
# configuration; the declarations of each case are separated by ";".
cases=(
  "qel_module(low);qel_module(high DEPENDS lowe)|module 'high' depends on 'lowe', which is no module declared before it."
  "qel_module(high DEPENDS low);qel_module(low)|module 'high' depends on 'low', which is no module declared before it."
  "qel_layer(part);qel_module(high DEPENDS part)|module 'high' depends on 'part', which is no module declared before it."
  "qel_layer(part DEPENDS nothing)|layer 'part' depends on 'nothing', which is no module declared before it."
  "qel_module(low);qel_module(high DEPENDS low);qel_layer(part DEPENDS high low)|"
)
n=0
for c in "${cases[@]}"; do
  n=$((n + 1))
  declarations=${c%%|*}
  message=${c#*|}
  project=$work/configure$n
  mkdir -p "$project"
  {
    echo 'cmake_minimum_required(VERSION 3.25)'
    echo 'project(layers LANGUAGES NONE)'
    echo "include($root/cmake/QelModule.cmake)"
    echo 'add_library(ace INTERFACE)'
    tr ';' '\n' <<<"$declarations"
  } >"$project/CMakeLists.txt"
  output=$("$cmake" -S "$project" -B "$project/build" 2>&1)
  status=$?
  # CMake wraps and indents long messages.
  flat=$(tr -s ' \n' '  ' <<<"$output")
  if [[ -z $message ]]; then
    [[ $status -eq 0 ]] || fail "case $n is refused: $output"
  else
    [[ $status -ne 0 ]] || fail "case $n configures"
    [[ $flat == *"$message"* ]] || fail "case $n: expected \"$message\" in: $output"
  fi
done

# --- At link time: a program linked with a module (qel_link_module, as a module's tests are)
# holds every object of the module and resolves the rest from the libraries of the modules it
# declares; a call into another module, from the program or from the module's own code, is an
# undefined reference.
project=$work/link
mkdir -p "$project"
printf '%s\n' 'int low() { return 1; }' >"$project/low.cpp"
printf '%s\n' 'int low();' 'int high() { return low() + 1; }' >"$project/high.cpp"
printf '%s\n' 'int high();' 'int stray() { return high(); }' >"$project/stray.cpp"
printf '%s\n' 'int high();' 'int main() { return high() == 2 ? 0 : 1; }' >"$project/uses_high.cpp"
printf '%s\n' 'int low();' 'int main() { return low() == 1 ? 0 : 1; }' >"$project/uses_low.cpp"
{
  echo 'cmake_minimum_required(VERSION 3.25)'
  echo 'project(layers LANGUAGES CXX)'
  echo 'find_package(Threads REQUIRED)'
  echo "include($root/cmake/QelModule.cmake)"
  echo 'add_library(ace INTERFACE)'
  echo 'qel_module(low SOURCES low.cpp)'
  echo 'qel_module(high SOURCES high.cpp DEPENDS low)'
  echo 'qel_module(stray SOURCES stray.cpp DEPENDS low)'
  echo 'add_executable(high_program uses_high.cpp)'
  echo 'qel_link_module(high_program high)'
  echo 'add_executable(low_program uses_high.cpp)'
  echo 'qel_link_module(low_program low)'
  echo 'add_executable(stray_program uses_low.cpp)'
  echo 'qel_link_module(stray_program stray)'
} >"$project/CMakeLists.txt"
if output=$("$cmake" -S "$project" -B "$project/build" -DCMAKE_CXX_COMPILER="$cxx" 2>&1); then
  output=$("$cmake" --build "$project/build" --target high_program 2>&1) ||
    fail "a program linked with the module it calls does not link: $output"
  "$project/build/high_program" || fail "the program linked with its module does not run"
  for target in low_program stray_program; do
    output=$("$cmake" --build "$project/build" --target "$target" 2>&1) &&
      fail "$target links though it calls a module it is not linked with"
    [[ $output == *"undefined reference to \`high()'"* ]] ||
      fail "$target: expected an undefined reference to high() in: $output"
  done
else
  fail "the link project does not configure: $output"
fi

((failed)) && exit 1
echo "The layering check, the configuration and the link refuse every stray case."
