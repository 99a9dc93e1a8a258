#!/usr/bin/env bash
# Makes a fresh Debian 12 machine ready to build and test Tarnvale. Safe to run again: each step
# is skipped when what it provides is already there, and it prints nothing then.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git dpkg-dev ccache
  zlib1g-dev libdeflate-dev libtomlplusplus-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev ffmpeg
  libvulkan-dev libvulkan1 mesa-vulkan-drivers xvfb xauth
  glslang-tools spirv-cross fonts-noto-core
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxfixes-dev libxi-dev libxss-dev
  libxkbcommon-dev libxtst-dev libasound2-dev libpulse-dev libudev-dev libdbus-1-dev
)

sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_ apt-get update -qq
  sudo_ env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# SDL 3 is not packaged for Debian 12: build Debian's own source package from the next release.
if ! pkg-config --exists sdl3; then
  echo "setup: building SDL 3 from Debian's source package"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # The mirror is whatever this machine's own apt sources use, so no host is named here.
  uri=""
  for f in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    uri=$(awk '/^URIs:/ {print $2; exit}' "$f")
    [ -n "$uri" ] && break
  done
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" && $0 !~ /security/ {for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) {print $i; exit}}' /etc/apt/sources.list)
  fi
  [ -n "$uri" ] || { echo "setup: no Debian apt source found to fetch SDL 3 from" >&2; exit 1; }
  mkdir -p "$work/lists/partial" "$work/src"
  # Signed by the Debian archive keys that Debian 12's keyring already carries for trixie.
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri trixie main" >"$work/sources.list"
  aptopts=(-o "Dir::Etc::sourcelist=$work/sources.list" -o "Dir::Etc::sourceparts=-"
           -o "Dir::State::Lists=$work/lists" -o "APT::Get::List-Cleanup=0" -o "APT::Sandbox::User=root")
  apt-get "${aptopts[@]}" update -qq
  (cd "$work/src" && apt-get "${aptopts[@]}" source --download-only -qq libsdl3 >/dev/null &&
     dpkg-source -x ./*.dsc sdl >/dev/null 2>&1)
  cmake -S "$work/src/sdl" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_TEST_LIBRARY=OFF -DCMAKE_INSTALL_PREFIX=/usr/local >/dev/null
  cmake --build "$work/build" >/dev/null
  sudo_ cmake --install "$work/build" >/dev/null
  sudo_ ldconfig
fi
