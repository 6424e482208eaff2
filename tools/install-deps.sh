#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine (run as root).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config git openssl ca-certificates
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6sql6-sqlite
  qt6-websockets-dev qt6-multimedia-dev libqt6multimedia6 qt6-httpserver-dev qt6-svg-dev
  libmpv-dev
  libxcb1-dev libxcb-damage0-dev qt6-translations-l10n
  xvfb xauth xdotool x11-utils fonts-noto-cjk fonts-lxgw-wenkai openbox
  pulseaudio pulseaudio-utils libpulse-dev
  python3 python3-onnx python3-numpy
  ffmpeg
  libreoffice-writer-nogui python3-docx xclip poppler-utils unzip
  g++-mingw-w64-x86-64-posix wine64
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The speech library comes from its npm package, pinned; only the package tarball is fetched.
speech_version=1.13.8
speech_dir="$here/third_party/sherpa-onnx"
if [ ! -f "$speech_dir/$speech_version/lib/libsherpa-onnx-c-api.so" ]; then
  tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent "sherpa-onnx-linux-x64@$speech_version" >/dev/null)
  mkdir -p "$speech_dir/$speech_version/lib"
  tar -xzf "$tmp"/sherpa-onnx-linux-x64-"$speech_version".tgz -C "$tmp"
  cp "$tmp"/package/*.so* "$speech_dir/$speech_version/lib/"
  rm -rf "$tmp"
fi
