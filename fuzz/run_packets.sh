#!/usr/bin/env bash
# Fuzzes the DHCPv4 and DHCPv6 packet parsers and writers (fuzz/packet4_decode.cpp,
# fuzz/packet6_decode.cpp) with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# each for a bounded number of inputs and time: arbitrary bytes are parsed as datagrams with the
# shipped definitions by the receiving side the first byte chooses, written again and parsed
# once more. Leaks are checked when each target's run ends. Usage, from anywhere:
#   fuzz/run_packets.sh [seconds] [inputs]   # per target, whichever comes first;
#                                            # default 40 (-max_total_time) and 10000 (-runs)
# Objects, binaries, corpora and any crash files go to build-fuzz-packets/ (ignored by git).
# Exit status 0 means no target found anything. Not part of the CMake build.
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
out="$root/build-fuzz-packets"
seconds="${1:-40}"
inputs="${2:-10000}"

fuzz_compile "${fuzz_dhcp[@]}"

# Seeds: the named scapy datagrams and captures of the packet tests, one file per row of a table
# and receiving side (the byte before the datagram).
seed_table() { # corpus table sides [header]
    awk -v table="$2" '
        $0 ~ "NamedPacket " table "\\[\\]" { inside = 1; next }
        inside && /^};/ { exit }
        inside && /^    \{"/ { if (name != "") print name, hex; name = $0; hex = "";
                               sub(/^    \{"/, "", name); sub(/".*/, "", name);
                               gsub(/[^A-Za-z0-9]/, "-", name); next }
        inside && /^     "[0-9a-f]+",?$/ { line = $0; gsub(/[^0-9a-f]/, "", line); hex = hex line }
        END { if (name != "") print name, hex }
    ' "$root/class_b/dhcp/dhcp_base/tests/support/${4:-ScapyPackets.h}" |
    while read -r name hex; do
        for ((side = 0; side < $3; ++side)); do
            printf '%02x%s' "$side" "$hex" | xxd -r -p > "$1/$2-$name-side$side"
        done
    done
}

export QEL_DHCP_SPEC_DIR="$root/host/dhcp"
status=0
for target in packet4_decode packet6_decode; do
    fuzz_link fuzz "$root/fuzz/$target.cpp" "$out/$target"
    corpus="$out/corpus-$target"
    mkdir -p "$corpus" "$out/findings-$target"
    case "$target" in
    packet4_decode) seed_table "$corpus" kScapyClient4 3; seed_table "$corpus" kScapyServer4 3
                    seed_table "$corpus" kScapyEdge4 3
                    seed_table "$corpus" kCaptured4 3 CapturedPackets.h ;;
    packet6_decode) seed_table "$corpus" kScapy6 4
                    seed_table "$corpus" kCaptured6 4 CapturedPackets.h ;;
    esac
    fuzz_run "$out/$target" "$out/findings-$target" "$out/findings-$target" "$corpus" \
        "${fuzz_options[@]}" -runs="$inputs" -max_total_time="$seconds" -max_len=2048 || status=1
done
exit $status
