# shellcheck shell=bash
# What the fuzz/run*.sh scripts share; each sources this file. It sets
#   root    the repository
#   cxx     the compiler (CXX_FUZZ, default clang++)
#   jobs    parallel compiles (FUZZ_JOBS, default 8)
#   common  the flags of every compile and link: C++20, -O1 -g, ASan and UBSan, and a fixed
#           default shared server key, so every object is the same for every target
#   objdir  the one folder of compiled framework objects that every script shares
#   fuzz_options  libFuzzer's options for a target whose leaks are checked once, at exit
#   fuzz_dhcp     the framework folders up to the DHCP base and the host's DHCP definitions
# and gives
#   fuzz_compile folder-or-source ...
#       one object per .cpp of each folder, and one for each .cpp named (relative to root), in
#       objdir, rebuilt when the
#       source (or any header of the tree) is newer, with the folder's name as QEL_MODULE as
#       the CMake build sets it and -fsanitize=fuzzer-no-link; the objects are left in the
#       array fuzz_objects.
#   fuzz_link module source binary
#       links the libFuzzer target source with fuzz_objects into binary.
#   fuzz_run binary findings work corpus option ...
#       runs binary over corpus in the folder work with the options; a finding (in findings)
#       is said and the answer is 1.
# Needs clang++ with libFuzzer (Debian: clang) and ACE (libace-dev).

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cxx="${CXX_FUZZ:-clang++}"
jobs="${FUZZ_JOBS:-8}"
common=(-std=c++20 -O1 -g -fno-omit-frame-pointer -I"$root" -fmacro-prefix-map="$root/="
        -fsanitize=address,undefined -fno-sanitize-recover=undefined
        -DQEL_DEFAULT_SHARED_KEY='"00-00-00-00"')
objdir="$root/build-fuzz/obj"

# Leaks are checked once, by LeakSanitizer when the run ends, not by libFuzzer after each input:
# pooled buffers keep their grown size, which makes the check after each input slow. A leak
# still ends the run with a report and a failing status.
# shellcheck disable=SC2034 # used by the scripts that source this file
fuzz_options=(-detect_leaks=0)
# shellcheck disable=SC2034
fuzz_dhcp=(class_a/standard platform class_a/ace_ext class_a/security class_a/extended
           class_a/exp_eval class_b/dhcp/dhcp_base host/dhcp)
export ASAN_OPTIONS="detect_leaks=1:leak_check_at_exit=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

_fuzz_object() { # source
    echo "$objdir/$(basename "$(dirname "$1")")-$(basename "${1%.cpp}").o"
}

_fuzz_compile_one() { # source; reads cxx, common_flags, objdir from the environment
    local src="$1"
    local module obj
    module=$(basename "$(dirname "$src")")
    obj=$(_fuzz_object "$src")
    if [ ! -e "$obj" ] || [ "$src" -nt "$obj" ]; then
        # shellcheck disable=SC2086,SC2154
        "$cxx" $common_flags -fsanitize=fuzzer-no-link -DQEL_MODULE="\"$module\"" \
            -c "$src" -o "$obj.tmp" && mv "$obj.tmp" "$obj"
    fi
}

fuzz_compile() { # folder-or-source ...
    local sources=() folder src
    for folder in "$@"; do
        case "$folder" in
        *.cpp) sources+=("$root/$folder") ;;
        *) sources+=("$root/$folder"/*.cpp) ;;
        esac
    done
    mkdir -p "$objdir"
    # Objects are rebuilt when their source is newer; a header changed anywhere in the tree
    # since the last compile (or objects of a compile that left no stamp) makes every object
    # stale, whichever script compiled it.
    local stamp="$objdir/.headers"
    if [ ! -e "$stamp" ] || [ -n "$(find "$root/class_a" "$root/class_b" "$root/platform" \
            "$root/host" \( -name '*.h' -o -name '*.inl' \) -newer "$stamp" -print -quit)" ]; then
        rm -f "$objdir"/*.o
        touch "$stamp"
    fi
    fuzz_objects=()
    for src in "${sources[@]}"; do
        fuzz_objects+=("$(_fuzz_object "$src")")
    done
    export -f _fuzz_object _fuzz_compile_one
    printf '%s\n' "${sources[@]}" |
        objdir="$objdir" cxx="$cxx" common_flags="${common[*]}" \
            xargs -P "$jobs" -I{} bash -c '_fuzz_compile_one "$1"' _ {}
}

fuzz_link() { # module source binary
    mkdir -p "$(dirname "$3")"
    "$cxx" "${common[@]}" -fsanitize=fuzzer -DQEL_MODULE="\"$1\"" "$2" "${fuzz_objects[@]}" \
        -lACE -lpthread -ldl -o "$3"
}

fuzz_run() { # binary findings work corpus option ...
    echo "== $(basename "$1"): ${*:5}"
    if ! (cd "$3" && "$1" "${@:5}" -print_final_stats=1 "$4"); then
        echo "== $(basename "$1"): FINDING (see $2)"
        return 1
    fi
}
