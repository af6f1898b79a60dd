#!/usr/bin/env bash
# Fails when a layer includes a header of a layer it does not declare (directly or through the
# layers it declares), a header in no layer's folder, or when anything in class_a/ or class_b/
# includes host/. Only includes of our own folders count: "class_a/...", "class_b/...",
# "platform/..." and "host/...". A layer's folder holds its sources and its tests/; a folder
# that is a layer of its own belongs to that layer.
#
# usage: check_layers.sh SOURCE_DIR LAYERS_FILE
# LAYERS_FILE, written by the configuration: one line per layer, "<name> <folder> <depends>...".
set -euo pipefail

root=${1:?source folder}
layers_file=${2:?layers file}

# The one deliberate exception: around the command channel, ace_ext's tasks report through
# extended's controller, exception facade and logger, while extended's command-queue handler
# builds on ace_ext's tasks. ace_ext may include extended's own headers, not what extended
# declares.
declare -A exception=([ace_ext]="extended")

declare -A folder_of depends_of closure_of
names=()
while read -r name folder rest; do
  [[ -z ${name:-} ]] && continue
  names+=("$name")
  folder_of[$name]=$folder
  depends_of[$name]=${rest:-}
done <"$layers_file"

# The layers a layer may include: itself, what it declares and what those declare.
closure() {
  local start=$1 current d
  local -A seen=([$start]=1)
  local todo=($start)
  while ((${#todo[@]})); do
    current=${todo[0]}
    todo=("${todo[@]:1}")
    for d in ${depends_of[$current]:-}; do
      if [[ -z ${seen[$d]:-} ]]; then
        seen[$d]=1
        todo+=("$d")
      fi
    done
  done
  echo "${!seen[@]}"
}
for n in "${names[@]}"; do
  closure_of[$n]=" $(closure "$n") ${exception[$n]:-} "
done

# Sets owner to the layer whose folder is the longest prefix of a path relative to the root;
# empty for none.
find_owner() {
  local path=$1 best_length=0 n f
  owner=""
  for n in "${names[@]}"; do
    f=${folder_of[$n]}
    if [[ $path == "$f"/* && ${#f} -gt $best_length ]]; then
      owner=$n
      best_length=${#f}
    fi
  done
}

include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](class_a|class_b|platform|host)/[^">]*[">]'
hit_pattern='^([^:]*):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*)[">]'
# "file:line:text" of every include of our folders below a folder.
includes_below() {
  [[ -d $root/$1 ]] || return 0
  (cd "$root" && grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inl' \
    --include='*.inc' "$include_pattern" "$1" || true) | LC_ALL=C sort -t: -k1,1 -k2,2n
}

failures=0
declare -A owner_cache
for n in "${names[@]}"; do
  while IFS= read -r hit; do
    [[ $hit =~ $hit_pattern ]] || continue
    file=${BASH_REMATCH[1]}
    location=$file:${BASH_REMATCH[2]}
    included=${BASH_REMATCH[3]}
    if [[ -z ${owner_cache[$file]+set} ]]; then
      find_owner "$file"
      owner_cache[$file]=$owner
    fi
    # A file in a nested layer's folder is checked with that layer.
    [[ ${owner_cache[$file]} != "$n" ]] && continue
    # Left to the rule below.
    [[ $included == host/* && $file == class_[ab]/* ]] && continue
    find_owner "$included"
    if [[ -z $owner ]]; then
      echo "$location: layer '$n' includes '$included', which lies in no layer's folder"
      failures=$((failures + 1))
    elif [[ ${closure_of[$n]} != *" $owner "* ]]; then
      echo "$location: layer '$n' includes '$included' of '$owner', which it does not declare"
      failures=$((failures + 1))
    fi
  done < <(includes_below "${folder_of[$n]}")
done

# The framework and the plug-ins never reach into the stand-in host.
for tree in class_a class_b; do
  while IFS= read -r hit; do
    [[ $hit =~ $hit_pattern ]] || continue
    if [[ ${BASH_REMATCH[3]} == host/* ]]; then
      echo "${BASH_REMATCH[1]}:${BASH_REMATCH[2]}: '${BASH_REMATCH[3]}' is the host's; nothing" \
        "in $tree/ includes host/"
      failures=$((failures + 1))
    fi
  done < <(includes_below "$tree")
done

if ((failures)); then
  echo "$failures include(s) break the layering (declared in $layers_file)"
  exit 1
fi
echo "Layering holds for ${#names[@]} layers."
