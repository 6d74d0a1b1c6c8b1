#!/usr/bin/env bash
# Builds vorlex and runs every test:
# - the Windows build (mingw-w64, static vorlex.exe inflating with libdeflate
#   built from Debian's source), whose end-to-end tests run under wine in a
#   fresh prefix beside the native ones;
# - a normal build (inflating with libdeflate), with the Python module, whose
#   tests run with pytest, on the build tree and again on the module built
#   as a wheel and installed into a fresh venv;
# - a build with AddressSanitizer and UndefinedBehaviorSanitizer (inflating
#   with zlib; any report fails the run), the Python module's tests included,
#   whose libvorlex is the static one;
# - a build with ThreadSanitizer, whose pool and sweep tests run at 1, 2, 7
#   and 16 threads, and whose end-to-end tests run the tool again at each of
#   those counts (VORLEX_THREADS);
# - each fuzz target for a short while (FUZZ_SECONDS each, default 20).
# Every build treats warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh
bash scripts/make-locales.sh

# libdeflate named, as the tests expect it, so that a tree configured when
# zlib was the Windows default follows too; configuring builds libdeflate
# from Debian's source once (scripts/windows-libdeflate.sh, into build-deps).
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLEX_WERROR=ON \
  -DVORLEX_INFLATE=libdeflate -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
cmake --build build-windows

# One wine prefix for the whole run, made before any test starts wine, so
# that no background process holds on to a test's captured output.
export VORLEX_WINEPREFIX
VORLEX_WINEPREFIX=$(mktemp -d /tmp/vorlex-wine-XXXXXX)
wine_env=(WINEPREFIX="$VORLEX_WINEPREFIX" WINEDEBUG=-all
          WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" LANG=C.UTF-8)
stop_wine() {
  env "${wine_env[@]}" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$VORLEX_WINEPREFIX"
}
trap stop_wine EXIT
env "${wine_env[@]}" wineserver -p
wine_log=$(mktemp /tmp/vorlex-wineboot-XXXXXX.log)
if ! env "${wine_env[@]}" wineboot -i >"$wine_log" 2>&1 </dev/null; then
  echo "wine's set-up failed:"
  cat "$wine_log"
  exit 1
fi
rm -f "$wine_log"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLEX_WERROR=ON \
  -DVORLEX_PYTHON=ON -DVORLEX_WINDOWS_EXE="$root/build-windows/vorlex.exe"
cmake --build build
ctest --test-dir build --output-on-failure -j2

# The module as pip installs it: a wheel built with setup.py (whose own
# CMake tree is build/setuptools, kept from run to run), installed with no
# index into a fresh venv that sees Debian's pytest, and the module's tests
# run on that installed copy rather than the build tree's. ccache, where
# there is one, spares the compiles of unchanged sources, also those of
# another clone.
python=/usr/bin/python3
wheel_env=(CMAKE_BUILD_PARALLEL_LEVEL=2)
command -v ccache >/dev/null &&
  wheel_env+=(CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}")
rm -rf build/wheel build/wheel-venv
env "${wheel_env[@]}" "$python" -m build --no-isolation --wheel --outdir build/wheel .
"$python" -m venv --system-site-packages build/wheel-venv
build/wheel-venv/bin/pip install --no-index --no-deps --quiet build/wheel/vorlex-*.whl
imported=$(cd / && "$root/build/wheel-venv/bin/python" -c 'import vorlex; print(vorlex.__file__)')
[[ $imported == "$root/build/wheel-venv/"* ]] ||
  { echo "the venv imports vorlex from $imported, not from its own site-packages"; exit 1; }
(cd build/wheel-venv && VORLEX_BINARY="$root/build/vorlex" PYTHONDONTWRITEBYTECODE=1 \
  bin/python -m pytest -q -p no:cacheprovider "$root/python/tests")

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORLEX_SANITIZE=ON \
  -DVORLEX_INFLATE=zlib -DVORLEX_WERROR=ON -DVORLEX_PYTHON=ON -DBUILD_SHARED_LIBS=OFF
cmake --build build-sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j2

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLEX_THREAD_SANITIZE=ON \
  -DVORLEX_WERROR=ON
cmake --build build-tsan
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j2
# The tool's own processes, where the system's threads and processor count
# are real, at each count; the in-process tests take the counts themselves.
# The end-to-end tests alone: about 2 seconds a count, under 10 in all.
for threads in 1 2 7 16; do
  VORLEX_THREADS=$threads TSAN_OPTIONS=halt_on_error=1 \
    ctest --test-dir build-tsan --output-on-failure -j2 -R 'EndToEnd|StandardInputBinary'
done

bash scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
