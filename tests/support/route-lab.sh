#!/usr/bin/env bash
# A small routed network of network namespaces for tracing, on this host only:
#
#   PREFIX-c  10.201.1.2 --- 10.201.1.1 PREFIX-r1 10.201.2.1 --- 10.201.2.2 PREFIX-r2
#   PREFIX-r2 10.201.3.1 --- 10.201.3.2 PREFIX-r3 10.201.4.1 --- 10.201.4.2 PREFIX-t
#
# A trace from PREFIX-c to 10.201.4.2 meets 10.201.1.1, 10.201.2.2,
# 10.201.3.2 and the target. Routers forward, and send ICMP errors without
# rate limits so that repeated traces see every one of them.
#
# Usage: route-lab.sh up PREFIX | down PREFIX | silence PREFIX ROUTER | speak PREFIX ROUTER
# "silence" stops a router (r1, r2 or r3) from sending any ICMP of its own
# while it still forwards; "speak" undoes it.
set -euo pipefail

cmd=${1:?usage}
prefix=${2:?usage}
names=(c r1 r2 r3 t)

down() {
    for n in "${names[@]}"; do
        ip netns delete "$prefix-$n" 2>/dev/null || true
    done
}

link() { # link A ADDR_A B ADDR_B: a veth pair between two namespaces
    local a=$1 aa=$2 b=$3 ba=$4
    ip -n "$prefix-$a" link add "to-$b" type veth peer name "to-$a" netns "$prefix-$b"
    ip -n "$prefix-$a" addr add "$aa/24" dev "to-$b"
    ip -n "$prefix-$b" addr add "$ba/24" dev "to-$a"
    ip -n "$prefix-$a" link set "to-$b" up
    ip -n "$prefix-$b" link set "to-$a" up
}

inside() { local n=$1; shift; ip netns exec "$prefix-$n" "$@"; }

case "$cmd" in
up)
    down
    trap 'down' ERR
    for n in "${names[@]}"; do
        ip netns add "$prefix-$n"
        ip -n "$prefix-$n" link set lo up
    done
    link c 10.201.1.2 r1 10.201.1.1
    link r1 10.201.2.1 r2 10.201.2.2
    link r2 10.201.3.1 r3 10.201.3.2
    link r3 10.201.4.1 t 10.201.4.2
    ip -n "$prefix-c" route add default via 10.201.1.1
    ip -n "$prefix-r1" route add default via 10.201.2.2
    ip -n "$prefix-r2" route add default via 10.201.3.2
    ip -n "$prefix-r2" route add 10.201.1.0/24 via 10.201.2.1
    ip -n "$prefix-r3" route add default via 10.201.3.1
    ip -n "$prefix-t" route add default via 10.201.4.1
    for r in r1 r2 r3; do
        inside "$r" sysctl -q -w net.ipv4.ip_forward=1 net.ipv4.icmp_ratelimit=0 net.ipv4.icmp_ratemask=0 \
            net.ipv4.icmp_msgs_per_sec=0
    done
    ;;
down)
    down
    ;;
silence)
    # Whatever the router itself sends as ICMP is dropped; what it forwards
    # comes in on another interface and passes.
    ip -n "$prefix-${3:?router}" rule add iif lo ipproto icmp blackhole
    ;;
speak)
    ip -n "$prefix-${3:?router}" rule del iif lo ipproto icmp blackhole
    ;;
*)
    echo "usage: $0 up|down|silence|speak PREFIX [ROUTER]" >&2
    exit 2
    ;;
esac
