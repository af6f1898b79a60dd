#!/usr/bin/env bash
# scripts/deps.sh on a made-up root folder (DPKG_ROOT) with stand-ins for dpkg-query, apt-get,
# sudo and systemctl: the stand-in installation enables and starts services the way a
# package's maintainer scripts do (deb-systemd-helper, update-rc.d, a start that asks
# policy-rc.d, and one daemon started past it), and the script must leave each service as
# enabled and as running as before, with the former policy-rc.d back. Nothing of this machine's
# own services is read or changed.
#
# usage: deps_test.sh SOURCE_DIR
set -uo pipefail

src=${1:?source folder}
work=$(mktemp -d "${TMPDIR:-/tmp}/qel-deps-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

fail() {
  echo "FAILED: $*"
  failed=1
}

# make_root FOLDER: a root with the service "kept" enabled and running, an administrator's
# policy-rc.d, and the unit file and init script of the service "fresh" that the stand-in
# package installs.
make_root() {
  local r=$1
  mkdir -p "$r/lib/systemd/system" "$r/etc/init.d" "$r/etc/systemd/system/multi-user.target.wants" \
    "$r/usr/sbin" "$r/run/systemd/system" "$r/var/lib/systemd"
  for name in kept fresh; do
    printf '[Unit]\nDescription=%s\n[Service]\nExecStart=/bin/true\n[Install]\nWantedBy=multi-user.target\n' \
      "$name" >"$r/lib/systemd/system/$name.service"
    printf '#!/bin/sh\n### BEGIN INIT INFO\n# Provides: %s\n# Required-Start:\n# Required-Stop:\n# Default-Start: 2 3 4 5\n# Default-Stop: 0 1 6\n# Short-Description: %s\n### END INIT INFO\nexit 0\n' \
      "$name" "$name" >"$r/etc/init.d/$name"
    chmod 755 "$r/etc/init.d/$name"
  done
  DPKG_ROOT=$r DPKG_MAINTSCRIPT_PACKAGE=kept deb-systemd-helper enable kept.service >/dev/null
  DPKG_ROOT=$r update-rc.d kept defaults >/dev/null 2>&1
  echo kept.service >"$r/running"
  printf '#!/bin/sh\n# the administrator'"'"'s\nexit 0\n' >"$r/usr/sbin/policy-rc.d"
  chmod 755 "$r/usr/sbin/policy-rc.d"
}

# The stand-ins, on PATH before the system's programs.
bin=$work/bin
mkdir -p "$bin"
cat >"$bin/dpkg-query" <<'EOF'
#!/bin/sh
# Every package is installed but those named in $QEL_TEST_MISSING.
for p in $QEL_TEST_MISSING; do
  [ "$p" = "$3" ] && exit 1
done
printf 'install ok installed'
EOF
cat >"$bin/apt-get" <<'EOF'
#!/bin/sh
# What a package's postinst does to services: enable, then start through policy-rc.d (as
# invoke-rc.d does), and a daemon started without asking.
echo "apt-get $*" >>"$DPKG_ROOT/apt.log"
[ "$1" = install ] || exit 0
DPKG_MAINTSCRIPT_PACKAGE=fresh deb-systemd-helper enable fresh.service >/dev/null
update-rc.d fresh defaults >/dev/null 2>&1
policy=$DPKG_ROOT/usr/sbin/policy-rc.d
answer=0
if [ -x "$policy" ]; then "$policy" fresh start; answer=$?; fi
echo "$answer" >"$DPKG_ROOT/policy.answer"
[ "$answer" = 0 ] && echo fresh.service >>"$DPKG_ROOT/running"
echo daemon.service >>"$DPKG_ROOT/running"
exit "${QEL_TEST_APT_STATUS:-0}"
EOF
cat >"$bin/sudo" <<'EOF'
#!/bin/sh
exec "$@"
EOF
cat >"$bin/systemctl" <<'EOF'
#!/bin/sh
# The running services are lines of $DPKG_ROOT/running; the unit files' own operations (the
# disable that update-rc.d asks for, on --root) go to the system's program where there is one.
case " $* " in
*" list-units "*) sed 's/$/ loaded active running x/' "$DPKG_ROOT/running"; exit 0 ;;
*" stop "*) name=$(eval echo "\${$#}"); grep -vx "$name" "$DPKG_ROOT/running" >"$DPKG_ROOT/running.new"
  mv "$DPKG_ROOT/running.new" "$DPKG_ROOT/running"; exit 0 ;;
esac
case " $* " in *" --root="*) ;; *) echo "systemctl without --root: $*" >&2; exit 1 ;; esac
for s in /usr/bin/systemctl /bin/systemctl; do [ -x "$s" ] && exec "$s" "$@"; done
exit 0
EOF
chmod 755 "$bin"/*

# links FOLDER: the enabled services, one "unit NAME" or "init NAME" a line.
links() {
  local r=$1 link
  {
    for link in "$r"/etc/systemd/system/*.wants/*; do [ -L "$link" ] && echo "unit ${link##*/}"; done
    for link in "$r"/etc/rc[2-5].d/S*; do [ -L "$link" ] && echo "init ${link##*/S[0-9][0-9]}"; done
  } | sort -u
}

# --- Packages missing, installed well and failing: "fresh" ends disabled and nothing that the
# installation started runs; "kept" stays as it was; the administrator's policy-rc.d is back.
for status in 0 100; do
  case_name="apt-get exits $status"
  r=$work/root-$status
  make_root "$r"
  before=$(links "$r")
  echo "$before" | grep -q "unit kept.service" || fail "$case_name: the made-up root has no enabled unit: [$before]"
  output=$(PATH=$bin:$PATH DPKG_ROOT=$r QEL_TEST_MISSING="tshark firebird3.0-server" \
    QEL_TEST_APT_STATUS=$status "$src/scripts/deps.sh" 2>&1)
  got=$?
  if [ "$status" = 0 ] && [ "$got" != 0 ]; then fail "$case_name: deps.sh exits $got: $output"; fi
  if [ "$status" != 0 ] && [ "$got" = 0 ]; then fail "$case_name: deps.sh exits 0: $output"; fi
  grep -q "apt-get install -y --no-install-recommends firebird3.0-server tshark" "$r/apt.log" ||
    fail "$case_name: no installation of the missing packages: $(cat "$r/apt.log")"
  [ "$(cat "$r/policy.answer" 2>/dev/null)" = 101 ] ||
    fail "$case_name: policy-rc.d answered '$(cat "$r/policy.answer" 2>/dev/null)' to a start, not 101"
  [ "$(links "$r")" = "$before" ] ||
    fail "$case_name: enabled before: [$before], after: [$(links "$r")]; $output"
  [ "$(sort "$r/running")" = kept.service ] ||
    fail "$case_name: running after: [$(sort "$r/running" | tr '\n' ' ')]; $output"
  grep -q "administrator" "$r/usr/sbin/policy-rc.d" 2>/dev/null ||
    fail "$case_name: the former policy-rc.d is not back"
  [ ! -e "$r/usr/sbin/policy-rc.d.qel-saved" ] || fail "$case_name: the saved policy-rc.d is left"
  # "disable" keeps the stop links: an upgrade's postinst does not enable the service again.
  ls "$r"/etc/rc2.d/K[0-9][0-9]fresh >/dev/null 2>&1 ||
    fail "$case_name: no stop link of the disabled init script"
done

# --- Without a policy-rc.d before, none is left after.
r=$work/root-nopolicy
make_root "$r"
rm "$r/usr/sbin/policy-rc.d"
output=$(PATH=$bin:$PATH DPKG_ROOT=$r QEL_TEST_MISSING=tshark "$src/scripts/deps.sh" 2>&1) ||
  fail "no policy: deps.sh fails: $output"
if [ -e "$r/usr/sbin/policy-rc.d" ] || [ -L "$r/usr/sbin/policy-rc.d" ]; then
  fail "no policy: a policy-rc.d is left"; fi
[ "$(cat "$r/policy.answer" 2>/dev/null)" = 101 ] || fail "no policy: a start was allowed"

# --- With every package present the script does nothing: no apt-get, no policy-rc.d.
r=$work/root-complete
make_root "$r"
output=$(PATH=$bin:$PATH DPKG_ROOT=$r QEL_TEST_MISSING='' "$src/scripts/deps.sh" 2>&1) ||
  fail "complete: deps.sh fails: $output"
[ ! -e "$r/apt.log" ] || fail "complete: apt-get ran: $(cat "$r/apt.log")"
[ -z "$output" ] || fail "complete: deps.sh says: $output"

if [ "$failed" = 0 ]; then echo "deps.sh leaves the services as they were"; fi
exit "$failed"
