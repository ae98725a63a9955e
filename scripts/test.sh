#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests. Usage: test.sh [--sanitize] [ctest arguments...]
# For example `scripts/test.sh -R Inflate` runs only the tests whose names match.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh"
build_dir="$root/build"
build_options=()
if [[ "${1:-}" == "--sanitize" ]]; then
  shift
  build_options=(--sanitize)
  build_dir="$root/build-asan"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
"$root/scripts/build.sh" "${build_options[@]}"
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" --timeout 300 "$@"
