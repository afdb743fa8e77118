#!/usr/bin/env bash
# Configures and builds Lorvane into build/ (binaries in build/bin).
# Usage: scripts/build.sh [build folder [cmake option ...]]
# (another folder and options serve other builds, such as the sanitized one)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift $(($# > 0 ? 1 : 0))
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

# The route tracer sends ICMP echo requests. Where net.ipv4.ping_group_range
# does not admit the user's group (Debian's default admits nobody), it needs
# a raw socket, which takes the capability cap_net_raw: given to the program
# file as permitted only, the way Debian gives it to ping, and raised by the
# program just to open that socket.
if [ "$(id -u)" -eq 0 ]; then
  setcap cap_net_raw+p "$build/bin/lorvane" \
    || echo "warning: could not give $build/bin/lorvane cap_net_raw; tracing then needs ping_group_range" >&2
fi
