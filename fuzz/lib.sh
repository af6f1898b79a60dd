# shellcheck shell=bash
# What the fuzz/run*.sh scripts share; each sources this file. It sets
#   root    the repository
#   cxx     the compiler (CXX_FUZZ, default clang++)
#   jobs    parallel compiles (FUZZ_JOBS, default 8)
#   common  the flags of every compile and link: C++20, -O1 -g, ASan and UBSan
#   fuzz_options  libFuzzer's options for a target whose leaks are checked once, at exit
# and gives
#   fuzz_compile out [-Dflag ...] folder ...
#       one object per .cpp of each folder (relative to root) in out/obj, rebuilt when the
#       source (or any header of the folders) is newer, with the folder's name as QEL_MODULE as the CMake build sets it and
#       -fsanitize=fuzzer-no-link; the objects are left in the array fuzz_objects.
#   fuzz_link module source binary
#       links the libFuzzer target source with fuzz_objects into binary.
# Needs clang++ with libFuzzer (Debian: clang) and ACE (libace-dev).

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cxx="${CXX_FUZZ:-clang++}"
jobs="${FUZZ_JOBS:-8}"
common=(-std=c++20 -O1 -g -fno-omit-frame-pointer -I"$root" -fmacro-prefix-map="$root/="
        -fsanitize=address,undefined -fno-sanitize-recover=undefined)

# Leaks are checked once, by LeakSanitizer when the run ends, not by libFuzzer after each input:
# pooled buffers keep their grown size, which makes the check after each input slow. A leak
# still ends the run with a report and a failing status.
# shellcheck disable=SC2034 # used by the scripts that source this file
fuzz_options=(-detect_leaks=0)
export ASAN_OPTIONS="detect_leaks=1:leak_check_at_exit=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

_fuzz_object() { # out source
    echo "$1/obj/$(basename "$(dirname "$2")")-$(basename "${2%.cpp}").o"
}

_fuzz_compile_one() { # source; reads out, cxx, common_flags, extra_flags from the environment
    local src="$1"
    local module obj
    module=$(basename "$(dirname "$src")")
    obj=$(_fuzz_object "$out" "$src")
    if [ ! -e "$obj" ] || [ "$src" -nt "$obj" ]; then
        # shellcheck disable=SC2086,SC2154
        "$cxx" $common_flags $extra_flags -fsanitize=fuzzer-no-link \
            -DQEL_MODULE="\"$module\"" -c "$src" -o "$obj"
    fi
}

fuzz_compile() { # out [-Dflag ...] folder ...
    local out="$1"
    shift
    local extra=() sources=() folder src
    while [ $# -gt 0 ] && [ "${1#-}" != "$1" ]; do
        extra+=("$1")
        shift
    done
    for folder in "$@"; do
        sources+=("$root/$folder"/*.cpp)
    done
    mkdir -p "$out/obj"
    # Objects are rebuilt when their source is newer; a header changed since the last compile
    # (or objects of a compile that left no stamp) makes every object stale.
    local stamp="$out/obj/.headers" dirs=()
    for folder in "$@"; do dirs+=("$root/$folder"); done
    if [ ! -e "$stamp" ] || [ -n "$(find "${dirs[@]}" \( -name '*.h' -o -name '*.inl' \) \
            -newer "$stamp" -print -quit)" ]; then
        rm -f "$out"/obj/*.o
    fi
    fuzz_objects=()
    for src in "${sources[@]}"; do
        fuzz_objects+=("$(_fuzz_object "$out" "$src")")
    done
    export -f _fuzz_object _fuzz_compile_one
    printf '%s\n' "${sources[@]}" |
        out="$out" cxx="$cxx" common_flags="${common[*]}" extra_flags="${extra[*]}" \
            xargs -P "$jobs" -I{} bash -c '_fuzz_compile_one "$1"' _ {}
    touch "$stamp"
}

fuzz_link() { # module source binary
    "$cxx" "${common[@]}" -fsanitize=fuzzer -DQEL_MODULE="\"$1\"" "$2" "${fuzz_objects[@]}" \
        -lACE -lpthread -ldl -o "$3"
}
