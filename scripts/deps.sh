#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail
packages=(
  cmake ninja-build g++ make ccache pkg-config
  libace-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev libcrypt-dev
  clang libclang-rt-14-dev
  libsnmp-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  # The tests start the server program on a port of their own with their own configuration;
  # the package's system service, which it enables where services start, is never used.
  firebird3.0-server
  python3-scapy
  tshark
  kea-dev libboost-dev
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
