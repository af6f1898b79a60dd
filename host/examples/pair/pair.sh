#!/bin/sh
# The two-host example: "pair.sh start" starts host a and host b from the build in the
# background (those not running yet), waits until both answer the heartbeat query on the
# DHCPv4 address and port their configurations name, and then until one answers "servicing"
# and the other "standby" in each family; "pair.sh stop" stops them. The hosts'
# configurations and peer records (a.conf, b.conf, a.records, b.records) are this folder's (or
# $QEL_PAIR_CONF's, for a second pair on other addresses). Each host's folder is under
# /tmp/qel-pair (or $QEL_PAIR_DIR); the build is ./build (or $QEL_BUILD). The first start makes a random console password for both hosts in
# console.password (readable by its owner only); each host's configuration gets its stored form
# from "qelhost --password", and its peer records, applied with "--records", get it in clear
# for the host to store encrypted; that file is removed once the host has applied it. Each
# host's standard error goes on at the end of its stderr.log, after the earlier starts' lines.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${QEL_BUILD:-$root/build}
conf=${QEL_PAIR_CONF:-$here}
dir=${QEL_PAIR_DIR:-/tmp/qel-pair}
hosts="a b"

# The value of the setting in the host's configuration (its first line for the key wins).
setting() {
    sed -n "s/^$2=//p" "$conf/$1.conf" | head -n 1
}

# The host's DHCPv4 address and port, where it answers the heartbeat query.
endpoint() {
    echo "$(setting "$1" 'ipv4\.dhcpv4\.listen\.address'):$(setting "$1" 'ipv4\.dhcpv4\.listen\.port')"
}

# The host's DHCPv6 address and port in brackets; empty when the host does not serve DHCPv6.
endpoint6() {
    port=$(setting "$1" 'ipv6\.dhcpv6\.listen\.port')
    [ -n "$port" ] && echo "[$(setting "$1" 'ipv6\.dhcpv6\.listen\.address')]:$port"
    true
}

# The host's heartbeat mode in the family ("servicing", "standby", "init"), empty when it does
# not answer.
mode() {
    if [ "$2" = 4 ]; then at=$(endpoint "$1"); else at=$(endpoint6 "$1"); fi
    "$build/host/qelconsole" --query "query_state_$2" --timeout 1 "$at" 2>/dev/null |
        sed -n 's/^mode=\([a-z]*\).*/\1/p'
}

# Whether one host services and the other stands by in each family the hosts serve.
settled() {
    for family in 4 6; do
        [ "$family" = 6 ] && [ -z "$(endpoint6 a)" ] && continue
        modes="$(mode a "$family") $(mode b "$family")"
        [ "$modes" = "servicing standby" ] || [ "$modes" = "standby servicing" ] || return 1
    done
}

# Whether the host answers "query_state_4" at its DHCPv4 address and port within a second.
answers() {
    "$build/host/qelconsole" --query query_state_4 --timeout 1 "$(endpoint "$1")" >/dev/null 2>&1
}

# Whether the host's pid file names a running qelhost of this build: a pid file left by a host
# that died (or by a machine that restarted) may name another process by now.
running() {
    [ -s "$dir/$1/qelhost.pid" ] || return 1
    exe=$(readlink "/proc/$(cat "$dir/$1/qelhost.pid")/exe" 2>/dev/null) || return 1
    # The process runs the host program that build/host/qelhost starts in its place.
    own=$(readlink -f "$build/host/qelhost.bin")
    [ "$exe" = "$own" ] || [ "$exe" = "$own (deleted)" ]
}

start() {
    umask 077
    mkdir -p "$dir"
    if [ ! -s "$dir/console.password" ]; then
        head -c 24 /dev/urandom | base64 | tr -d '/+=\n' >"$dir/console.password"
    fi
    password=$(cat "$dir/console.password")
    started=""
    for h in $hosts; do
        # A host that runs is left alone: "start" after one stopped starts only that one.
        running "$h" && continue
        started="$started $h"
        mkdir -p "$dir/$h"
        # The stored password made here is the host's only one.
        sed -e "s|/tmp/qel-pair|$dir|g" -e '/^rconsole\.password=/d' "$conf/$h.conf" \
            >"$dir/$h/qelhost.conf"
        stored=$("$build/host/qelhost" --password --config "$dir/$h/qelhost.conf" \
            <"$dir/console.password")
        echo "rconsole.password=$stored" >>"$dir/$h/qelhost.conf"
        sed "s|@PASSWORD@|$password|" "$conf/$h.records" >"$dir/$h/peer.records"
    done
    for h in $started; do
        (cd "$root" && exec "$build/host/qelhost" --config "$dir/$h/qelhost.conf" \
            --plugins "$build/plugins" --records "$dir/$h/peer.records") \
            </dev/null >/dev/null 2>>"$dir/$h/stderr.log" &
        echo $! >"$dir/$h/qelhost.pid"
    done
    for h in $hosts; do
        tries=0
        until answers "$h"; do
            tries=$((tries + 1))
            # The pid was just written, so it is this start's own, exec'd or about to be.
            if ! kill -0 "$(cat "$dir/$h/qelhost.pid")" 2>/dev/null || [ "$tries" -ge 100 ]; then
                echo "host $h did not start; see $dir/$h/stderr.log" >&2
                for r in $hosts; do rm -f "$dir/$r/peer.records"; done
                stop
                exit 1
            fi
            # The query waited a second for the answer; a host that is not there yet may have
            # refused it at once.
            sleep 0.2
        done
        # A host serves once its records are applied; the file holds the password in clear.
        rm -f "$dir/$h/peer.records"
        echo "host $h runs on $(endpoint "$h")"
    done
    # Both start in init and settle after "heartbeat.max_timeout" + 2 ticks or so (operations.md
    # says why): wait until one services and the other stands by, for a minute at most.
    deadline=$(($(date +%s) + 60))
    until settled; do
        if [ "$(date +%s)" -ge "$deadline" ]; then
            echo "the pair did not settle within a minute: DHCPv4 host a is in" \
                "'$(mode a 4)', host b in '$(mode b 4)'; both still run" >&2
            exit 1
        fi
        sleep 0.5
    done
    for h in $hosts; do
        echo "host $h is in $(mode "$h" 4)"
    done
}

stop() {
    status=0
    for h in $hosts; do
        if ! running "$h"; then
            rm -f "$dir/$h/qelhost.pid"
            continue
        fi
        pid=$(cat "$dir/$h/qelhost.pid")
        kill -TERM "$pid"
        tries=0
        while kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 600 ]; do
            tries=$((tries + 1))
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "host $h did not stop within a minute" >&2
            status=1
            continue
        fi
        rm -f "$dir/$h/qelhost.pid"
        echo "host $h stopped"
    done
    return $status
}

case "${1:-}" in
start) start ;;
stop) stop ;;
*)
    echo "usage: pair.sh start|stop" >&2
    exit 2
    ;;
esac
