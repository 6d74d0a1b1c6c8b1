#!/usr/bin/env bash
# Builds vorlex and runs every test twice: a normal build (inflating with
# libdeflate), then one with AddressSanitizer and UndefinedBehaviorSanitizer
# (inflating with zlib; any report fails the run).
# Then runs each fuzz target for a short while (FUZZ_SECONDS each, default 20).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure -j2

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORLEX_SANITIZE=ON \
  -DVORLEX_INFLATE=zlib
cmake --build build-sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j2

bash scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
