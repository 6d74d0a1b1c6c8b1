#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number
# of seconds (default 20); any finding fails the run and leaves its input in
# build-fuzz/artifacts/. The corpora grow in build-fuzz/corpus/ between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORLEX_FUZZ=ON >/dev/null
cmake --build build-fuzz

rm -rf build-fuzz/seeds
build-fuzz/fuzz/vorlex_fuzz_seeds build-fuzz/seeds
mkdir -p build-fuzz/artifacts
for target in extraction convert_wide word_list utf8_encoder inflate; do
  mkdir -p "build-fuzz/corpus/$target"
  echo "fuzz_$target: ${seconds}s"
  log="build-fuzz/fuzz_$target.log"
  status=0
  build-fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/ \
    "build-fuzz/corpus/$target" "build-fuzz/seeds/$target" >"$log" 2>&1 || status=$?
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$log" || true
  echo "corpus: $(ls "build-fuzz/corpus/$target" | wc -l) inputs"
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "fuzz_$target found a fault (status $status); input in build-fuzz/artifacts/"
    exit 1
  fi
done
