#!/usr/bin/env bash
# The seeded mutation run of the DHCP packets (host/dhcp/tests/MutationRunTest.cpp): mutants of
# the named scapy datagrams and captures are read, written by the side that sends them and read
# again, and those that read back as another packet, beyond what that side's write leaves out,
# are counted.
# Usage, from anywhere, with the build tree configured in build/:
#   fuzz/mutation_figure.sh [mutants]   # default 200000; QEL_MUTATIONS_SHOW=1 lists each one
# Prints "mutants N, read R, writes refused W, inconsistent I"; exit status 0 when I is at most
# 1 in 10,000.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ninja -C "$root/build" -j3 host_dhcp_tests >/dev/null
QEL_MUTATIONS="${1:-200000}" "$root/build/host_dhcp_tests" \
    --gtest_filter='MutationRun.*' --gtest_brief=1
