#!/usr/bin/env bash
# Installs the build into a fresh prefix (libvorlex shared or static, as
# it was built), then builds tests/consumer against
# that prefix alone, once with find_package(vorlex) and once with
# pkg-config, and runs each on the sample package: its words must be those
# `vorlex -z -p words` writes.
# Usage: run.sh BUILD_DIR VORLEX_BINARY SAMPLE [COMPILER_FLAGS]
# COMPILER_FLAGS: what the build was made with that a program linking it
# needs too (a sanitizer's runtime).
set -euo pipefail
build=$(realpath "$1")
vorlex=$2
sample=$3
flags_of_build=${4:-}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d /tmp/vorlex-consumer-XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" --component library >/dev/null
cmake --install "$build" --prefix "$prefix" --component development >/dev/null

LC_ALL=C.UTF-8 "$vorlex" -z -p words "$sample" >"$work/expected"
[ -s "$work/expected" ] || { echo "vorlex -p words wrote nothing"; exit 1; }
failures=0
check() {
  local how=$1 program=$2
  if ! "$program" "$sample" "$work/missing.dic" >"$work/$how.out"; then
    echo "FAIL: the consumer built with $how failed"
    failures=$((failures + 1))
  elif ! cmp -s "$work/expected" "$work/$how.out"; then
    echo "FAIL: the consumer built with $how wrote other words than vorlex -p words"
    failures=$((failures + 1))
  else
    echo "ok: the consumer built with $how"
  fi
}

# The environment's compiler flags stay out: the consumer sees only the prefix.
env -u CXXFLAGS -u LDFLAGS cmake -S "$here" -B "$work/cmake" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  -DCMAKE_CXX_FLAGS="$flags_of_build" >"$work/cmake.log" ||
  { cat "$work/cmake.log"; exit 1; }
cmake --build "$work/cmake" >"$work/build.log" || { cat "$work/build.log"; exit 1; }
check find_package "$work/cmake/consumer"

libdir=$(dirname "$(find "$prefix" -name vorlex.pc)")
# libvorlex.a alone (BUILD_SHARED_LIBS=OFF): its own dependencies come too.
static=()
if [ -z "$(find "$prefix" -name 'libvorlex.so*')" ]; then static=(--static); fi
flags=$(PKG_CONFIG_PATH="$libdir" PKG_CONFIG_LIBDIR=/nonexistent pkg-config "${static[@]}" --cflags --libs vorlex)
# shellcheck disable=SC2086  # the flags are words
c++ $flags_of_build "$here/main.cc" -o "$work/pkg-config-consumer" $flags
LD_LIBRARY_PATH="$(dirname "$libdir")" check pkg-config "$work/pkg-config-consumer"

[ "$failures" -eq 0 ]
