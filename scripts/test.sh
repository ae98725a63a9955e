#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests.
# Usage: test.sh [--sanitize | --thread] [ctest arguments...]
# For example `scripts/test.sh -R Inflate` runs only the tests whose names match.
# --sanitize: every test and the fuzz seed corpora under AddressSanitizer and UndefinedBehaviorSanitizer.
# --thread: the test programs whose code runs threads, under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Test programs that exercise code running on more than one thread.
threaded_tests=(tests_platform tests_platform_app tests_platform_foundation tests_platform_services tests_engine_director tests_engine_textures
                tests_sound_echora_engine tests_sound_echora_manager tests_sound_echora_audio tests_sound_lumaralive
                tests_app_effects tests_app_scene tests_framework_cloud tests_framework_catalogue tests_platform_net)

"$root/scripts/setup.sh"
build_dir="$root/build"
build_options=()
ctest_options=()
case "${1:-}" in
  --sanitize)
    shift
    build_options=(--sanitize)
    build_dir="$root/build-asan"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ;;
  --thread)
    shift
    build_options=(--thread --target "${threaded_tests[@]}")
    build_dir="$root/build-tsan"
    ctest_options=(-L "^($(IFS='|'; echo "${threaded_tests[*]}"))\$")
    export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
    ;;
esac
"$root/scripts/build.sh" "${build_options[@]}"
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" --timeout 300 "${ctest_options[@]}" "$@"
