#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need. Safe to run again:
# it only calls apt-get when something is missing. Runs as root, or through sudo otherwise.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest
  libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libsdl2-dev libx11-dev libxext-dev xvfb xauth
  libpng-dev libjpeg-dev libexif-dev zlib1g-dev libdeflate-dev libv4l-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev
  libplist-dev libexpat1-dev nlohmann-json3-dev libcurl4-openssl-dev libssl-dev ca-certificates
  libsystemd-dev dbus-daemon
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libopenal-dev libsndfile1-dev libvorbisidec-dev libogg-dev
)

# One query for all of them: a package dpkg has never heard of is simply absent from the answer.
declare -A installed=()
while read -r name status; do
  [[ "$status" == "install ok installed" ]] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)

missing=()
for package in "${packages[@]}"; do
  [[ -n "${installed[$package]:-}" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "setup: these Debian packages are missing: ${missing[*]}" >&2
    echo "setup: run this script as root, or install them as root with:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "setup: installing ${missing[*]}"
"${as_root[@]}" apt-get update -qq
# Passed through env: sudo resets the environment it is given.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
