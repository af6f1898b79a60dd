#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
# An installation starts no service and leaves none enabled that was not before: while apt-get
# runs, a policy-rc.d refuses every start, and afterwards each service that the packages enabled
# (the firebird3.0-server package's, which would listen on localhost:3050) is disabled again,
# and stopped if it runs. DPKG_ROOT, as Debian's tools read it, names another root folder.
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
  # the package's system service is never used.
  firebird3.0-server
  python3-scapy
  tshark
  kea-dev libboost-dev
)
root=${DPKG_ROOT:-}
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
((${#missing[@]})) || exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
as_root() { "${sudo_cmd[@]}" "$@"; }

# The services that start at boot: the units linked into a target's wants or requires folder,
# and the init scripts with a start link in a run level.
enabled() {
  {
    for link in "$root"/etc/systemd/system/*.wants/* "$root"/etc/systemd/system/*.requires/*; do
      [ -L "$link" ] && echo "unit ${link##*/}"
    done
    for link in "$root"/etc/rc[S2-5].d/S[0-9][0-9]*; do
      [ -L "$link" ] && echo "init ${link##*/S[0-9][0-9]}"
    done
  } | sort -u
}

# The services that run, where systemd runs the system.
running() {
  if [ -d "$root/run/systemd/system" ]; then
    systemctl list-units --type=service --state=running --plain --no-legend 2>/dev/null |
      awk '{ print $1 }' | sort -u
  fi
}

policy=$root/usr/sbin/policy-rc.d
saved=$policy.qel-saved
restore_policy() {
  if [ -e "$saved" ] || [ -L "$saved" ]; then
    as_root mv -f "$saved" "$policy"
  else
    as_root rm -f "$policy"
  fi
}

# What the installation enabled or started is disabled and stopped again, after a failed
# installation too; the former policy-rc.d (if any) comes back.
finish() {
  local status=$? kind name link base
  restore_policy
  while read -r kind name; do
    [ -n "$name" ] || continue
    echo "Disabling the service $name, which the installation enabled"
    # As "systemctl disable" and "update-rc.d NAME disable" do: the unit's links go, the init
    # script's start links become stop links, so that an upgrade enables nothing again.
    if [ "$kind" = unit ]; then
      for link in "$root"/etc/systemd/system/*.wants/"$name" "$root"/etc/systemd/system/*.requires/"$name"; do
        if [ -L "$link" ]; then as_root rm -f "$link" || status=1; fi
      done
    else
      for link in "$root"/etc/rc[S2-5].d/S[0-9][0-9]"$name"; do
        if [ -L "$link" ]; then
          base=${link##*/}
          as_root mv -f "$link" "${link%/*}/K${base#S}" || status=1
        fi
      done
    fi
  done < <(comm -13 <(echo "$was_enabled") <(enabled))
  if [ -z "$root" ] && [ -d /run/systemd/system ]; then as_root systemctl daemon-reload || status=1; fi
  while read -r name; do
    [ -n "$name" ] || continue
    echo "Stopping the service $name, which the installation started"
    as_root systemctl stop "$name" || status=1
  done < <(comm -13 <(echo "$was_running") <(running))
  exit "$status"
}

was_enabled=$(enabled)
was_running=$(running)
echo "Installing: ${missing[*]}"
trap finish EXIT
# A saved one from a run that was cut short is the former one still.
if [ ! -e "$saved" ] && [ ! -L "$saved" ] && { [ -e "$policy" ] || [ -L "$policy" ]; }; then
  as_root mv -f "$policy" "$saved"
fi
as_root mkdir -p "${policy%/*}"
# 101: the action is forbidden; invoke-rc.d and deb-systemd-invoke start nothing.
printf '#!/bin/sh\nexit 101\n' | as_root tee "$policy" >/dev/null
as_root chmod 755 "$policy"
export DEBIAN_FRONTEND=noninteractive
as_root apt-get update
as_root apt-get install -y --no-install-recommends "${missing[@]}"
