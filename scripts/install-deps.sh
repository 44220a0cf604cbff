#!/usr/bin/env bash
# Installs every Debian package that building, testing and generating the assets need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
    cmake ninja-build pkgconf g++
    qt6-base-dev libqt6opengl6-dev qt6-multimedia-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    libboost-context-dev
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
    libgl1-mesa-dri xvfb xauth xdotool imagemagick fonts-dejavu-core
    libgtest-dev libbenchmark-dev
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
