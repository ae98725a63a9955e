#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need. Safe to run again:
# it only calls apt-get when something is missing. Runs as root, or through sudo otherwise.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libsdl2-dev xvfb xauth
  libpng-dev libjpeg-dev libexif-dev zlib1g-dev
  libopencv-core-dev libopencv-imgproc-dev
  libplist-dev libexpat1-dev nlohmann-json3-dev libcurl4-openssl-dev libssl-dev ca-certificates
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libopenal-dev libsndfile1-dev libvorbisidec-dev
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  as_root=(sudo)
fi
echo "setup: installing ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
