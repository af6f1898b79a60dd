#!/usr/bin/env bash
# Fuzzes the readers of the host's own input with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, each for a bounded number of inputs and time: the configuration
# and its merge file (fuzz/config_read.cpp), the option and vendor definition files
# (fuzz/option_spec_read.cpp), a stored query's where template (fuzz/where_template.cpp), a
# records file's records (fuzz/records_read.cpp) and the console's session text
# (fuzz/console_session.cpp, over loopback). Leaks are checked when
# each target's run ends. The file readers work in a scratch folder in memory (FUZZ_SCRATCH,
# default /dev/shm, where saving a file syncs nothing; else the system's temporary folder),
# removed at the end. Usage, from
# anywhere:
#   fuzz/run_readers.sh [seconds] [inputs]   # per target, whichever comes first;
#                                            # default 10 (-max_total_time) and 20000 (-runs)
# Objects, binaries, corpora and any crash files go to build-fuzz-readers/ (ignored by git).
# Exit status 0 means no target found anything. Not part of the CMake build.
set -euo pipefail
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
out="$root/build-fuzz-readers"
seconds="${1:-10}"
inputs="${2:-20000}"

fuzz_compile "${fuzz_dhcp[@]}" class_a/oodb_persistence/CPrstBaseException.cpp \
    class_a/prst_generic/CSQLWhereTemplate.cpp host/CHostAddress.cpp host/CHostSettings.cpp \
    host/console/CRConsoleServer.cpp host/console/CConsoleReply.cpp \
    host/console/CIConsoleCommandHandler.cpp host/console/CUnsupportedCommandHandler.cpp \
    host/CHostRecordsReader.cpp host/CFailurePause.cpp

seed() { # target name text (printf format) [arguments]
    mkdir -p "$out/corpus-$1"
    # shellcheck disable=SC2059 # the text is a format of escapes
    printf "$3" "${@:4}" > "$out/corpus-$1/$2"
}
# Configurations (first byte even) and merge files (odd).
seed config_read plain '\x00a=1\nb = two\n\nsystem.index=0\n'
seed config_read host "\\x00$(sed 's/\\/\\\\/g; s/%/%%/g' "$root/host/examples/qelhost.conf")"
seed config_read crlf '\x00a=1\r\nb=2\rc=3\n'
seed config_read merge '\x01set a=2\nadd c=3\ndel b\nset d=x=y\n'
# The shipped definition files after the reader's byte.
for spec in options4:0 options6:1 vendors4:2 vendors6:2; do
    mkdir -p "$out/corpus-option_spec_read"
    { printf '%b' "\\x0${spec#*:}"; cat "$root/host/dhcp/${spec%:*}.specfile"; } \
        > "$out/corpus-option_spec_read/${spec%:*}"
done
seed where_template compare 'T.NAME = [name] AND T.STATE <> 2'
seed where_template lists "T.ADDRESS IN ([address], '10.0.0.1') OR T.NAME LIKE 'a%%'"
seed where_template functions 'UPPER(T.NAME) = UPPER([name]) AND COALESCE(T.STATE, 0) = [state]'
seed where_template nulls "NOT (T.LEASE_TIME IS NULL) AND T.NAME = 'it''s \\\\[name]'"
# Records files after the two bytes of the record limit less one (1024, 64, 1).
seed records_read transaction '\x03\xffset_context=6\n\nbegin_transaction\n\n# a comment\nsync_keyvalue\n  _event_operation=add \r\nkey=a\n\nend_transaction\n'
seed records_read short '\x00\x3fsync_keyvalue\n%%0100d\n\n\n\n#%%0100d\nb=2\n' 0 0
seed records_read refused '\x00\x00a\n\nrefuse\n\nafter\n'
# Sessions: clear (first byte even) and enciphered (odd); bit 1 sets a command limit of 64.
transaction='begin_transaction\n\nsync_key_value\nname=a\nvalue=1\n\nend_transaction\n\n'
seed console_session clear "\\x00set_context=4\\n\\n$transaction"
seed console_session enciphered "\\x01$transaction"
seed console_session aborted '\x01begin_transaction\n\nx=1\n\nabort_transaction\n\n'
seed console_session limited '\x02a=1\n\n%0100d\n\nb=2\n\n' 0
seed console_session drop '\x03one\n\ndrop\n\ntwo\n\n'
seed console_session odd '\x00throw\n\nnul\x00inside\n\n\n\n\r\n\r\n'

scratch=$(mktemp -d "${FUZZ_SCRATCH:-/dev/shm}/qel-fuzz.XXXXXX" 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for target in config_read option_spec_read where_template records_read console_session; do
    fuzz_link fuzz "$root/fuzz/$target.cpp" "$out/$target"
    findings="$out/findings-$target"
    mkdir -p "$findings" "$scratch/$target"
    fuzz_run "$out/$target" "$findings" "$scratch/$target" "$out/corpus-$target" \
        "${fuzz_options[@]}" -runs="$inputs" -max_total_time="$seconds" -max_len=16384 \
        -timeout=20 -artifact_prefix="$findings/" || status=1
done
exit $status
