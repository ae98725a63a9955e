#!/usr/bin/env bash
# Configures and builds one tree. Usage: build.sh [--sanitize | --thread] [cmake --build arguments...]
# The plain build goes to build/; the sanitizer build (clang, ASan + UBSan, fuzz targets) to
# build-asan/; the ThreadSanitizer build (clang) to build-tsan/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Paths relative to the checkout in ccache's keys, so a second clone reuses the first one's objects.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

build_dir="$root/build"
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [[ "${1:-}" == "--sanitize" ]]; then
  shift
  build_dir="$root/build-asan"
  options=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
           -DGRAFONA_SANITIZE=ON -DGRAFONA_FUZZ=ON)
elif [[ "${1:-}" == "--thread" ]]; then
  shift
  build_dir="$root/build-tsan"
  options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
           -DGRAFONA_TSAN=ON)
fi
[[ -n "${CI:-}" ]] && options+=(-DGRAFONA_WERROR=ON)

if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build_dir" -G Ninja "${options[@]}"
fi
cmake --build "$build_dir" "$@"
