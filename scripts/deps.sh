#!/usr/bin/env bash
# Installs the Debian packages Lorvane needs that are not installed yet.
# Usage: scripts/deps.sh [extra package ...]
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config git clang-format
  qt6-base-dev libgl-dev libgtest-dev libxcb1-dev
  fonts-wine fonts-liberation2
  xvfb xauth x11-utils imagemagick
  libqt6gui6 x11-apps openbox
  procps libcap-dev libcap2-bin iproute2 iputils-ping iputils-tracepath traceroute
  telnet xterm xdg-utils
  smbclient samba
  fp-utils
  xdotool
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
