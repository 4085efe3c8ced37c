#!/usr/bin/env bash
# Installs what building and testing need on Debian 12. Run as root or through sudo.
set -euo pipefail
run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libssl-dev openssl
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  bzip2 python3 python3-crcmod faketime
  sox lame mpg123 ffmpeg libmpg123-dev
  clang libclang-rt-14-dev lld nlohmann-json3-dev
  netpbm imagemagick xvfb xauth xdotool xclip xfonts-base xfonts-75dpi x11-utils openbox
  libfreetype-dev fonts-dejavu-core libjpeg-turbo-progs libjpeg62-turbo-dev
  libsqlite3-dev python3-pil
  vsftpd python3-pyftpdlib curl libcurl4-openssl-dev
  libfluidsynth-dev timgm6mb-soundfont python3-numpy
  libglm-dev espeak-ng
)
if ! dpkg -s "${packages[@]}" >/dev/null 2>&1; then
  run env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  run env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${packages[@]}"
fi
