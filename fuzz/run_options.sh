#!/usr/bin/env bash
# Fuzzes the DHCP option decoders (fuzz/option_decode.cpp) with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer for a bounded time: arbitrary bytes are read as a DHCPv4 or DHCPv6
# option area (the first byte chooses the family) with the shipped definitions, written back and
# converted to text and JSON. Leaks are checked when the run ends.
# Usage, from anywhere:
#   fuzz/run_options.sh [seconds]   # default 20 (-max_total_time)
# Objects, binary, corpus and any crash files go to build-fuzz-options/ (ignored by git). Exit
# status 0 means the run ended without a finding. Not part of the CMake build.
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
out="$root/build-fuzz-options"
seconds="${1:-20}"
mkdir -p "$out/corpus" "$out/findings"

fuzz_compile "${fuzz_dhcp[@]}"
fuzz_link fuzz "$root/fuzz/option_decode.cpp" "$out/option_decode"

# Seeds: option areas of both families (the scapy vectors of the host's DHCP tests), each after
# its family's byte (0 for DHCPv4, 1 for DHCPv6).
seed() {
    { case "$1" in v4-*) printf '\x00' ;; *) printf '\x01' ;; esac; printf "$2"; } > "$out/corpus/$1"
}
seed v4-request '\x35\x01\x03\x01\x04\xff\xff\xff\x00\x03\x08\x0a\x00\x00\x01\x0a\x00\x00\x02\x0c\x05host1\xff'
seed v4-relay '\x52\x14\x01\x04eth0\x02\x06\x00\x11\x22\x33\x44\x55\x05\x04\xc0\x00\x02\x01\xff'
seed v4-fqdn '\x51\x15\x05\x00\x00\x04host\x07example\x03com\x00\xff'
seed v4-vendor '\x3c\x08MSFT 5.0\x2b\x0c\x01\x04\x00\x00\x00\x02\x03\x04\x00\x00\x00\x01\xff'
seed v4-vivso '\x7d\x0e\x00\x00\x11\x8b\x09\x02\x04\x0a\x00\x00\x09\x01\x01\x02\xff'
seed v6-ia-na '\x00\x03\x00\x30\x0a\x0b\x0c\x0d\x00\x00\x0e\x10\x00\x00\x15\x18\x00\x05\x00\x20\x20\x01\x0d\xb8\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00\x1c\x20\xff\xff\xff\xff\x00\x0d\x00\x04\x00\x00ok'
seed v6-ia-pd '\x00\x19\x00\x29\x00\x00\x00\x01\x00\x00\x00\x64\x00\x00\x00\xc8\x00\x1a\x00\x19\x00\x00\x01\x2c\x00\x00\x01\x90\x38\x20\x01\x0d\xb8\xab\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
seed v6-vendor '\x00\x11\x00\x13\x00\x00\x11\x8b\x00\x01\x00\x04\x00\x20\x00\x21\x00\x02\x00\x03ECM'

echo "== option_decode: ${seconds}s"
export QEL_DHCP_SPEC_DIR="$root/host/dhcp"
cd "$out/findings"
"$out/option_decode" "${fuzz_options[@]}" -max_total_time="$seconds" -max_len=2048 \
    -print_final_stats=1 "$out/corpus"
