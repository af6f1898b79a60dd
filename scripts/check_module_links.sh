#!/usr/bin/env bash
# Fails when a framework module's test program loads libqelframework.so (it links its module's
# objects and the libraries of the modules it declares, nothing else of the framework), or when
# a program that loads plug-ins into its own process does not (it must share the plug-ins' one
# copy of the framework).
#
# usage: check_module_links.sh PROGRAM... -- PLUGIN_PROGRAM...
set -euo pipefail

alone=()
while (($#)) && [[ $1 != -- ]]; do
  alone+=("$1")
  shift
done
(($#)) && shift

# needs_framework PROGRAM: whether the program's dynamic section names the framework library.
needs_framework() {
  local section
  section=$(readelf -d "$1") || { echo "$1: no program readelf can read" >&2; exit 2; }
  grep -q 'NEEDED.*\[libqelframework\.so' <<<"$section"
}

failed=0
for p in "${alone[@]}"; do
  if needs_framework "$p"; then
    echo "$(basename "$p") links libqelframework.so, not its module alone"
    failed=1
  fi
done
for p in "$@"; do
  if ! needs_framework "$p"; then
    echo "$(basename "$p") loads plug-ins but does not link libqelframework.so"
    failed=1
  fi
done
((failed)) && exit 1
echo "${#alone[@]} module test programs link their modules alone; $# link libqelframework.so."
