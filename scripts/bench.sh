#!/usr/bin/env bash
# Builds an optimised vorlex with the benchmark and runs it: generated
# packages (256 MiB with 64 KiB and 1 MiB blocks, 1 GiB) in build-bench/data,
# each run several times (default 5), medians, ratios and peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLEX_BUILD_TESTS=OFF \
  -DVORLEX_BENCH=ON >/dev/null
cmake --build build-bench
build-bench/bench/vorlex_bench build-bench/data "${1:-5}"
