#!/usr/bin/env bash
# Builds vorlex and runs it. With no arguments it unpacks the bundled sample
# package into a fresh temporary directory; otherwise the arguments are
# vorlex's own: <dictfile.dic> [output_directory] [/raw].
set -euo pipefail
caller=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh build
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLEX_BUILD_TESTS=OFF >/dev/null
cmake --build build-run --target vorlex >/dev/null

cd "$caller"
if [ $# -gt 0 ]; then
  exec "$root/build-run/vorlex" "$@"
fi
out=$(mktemp -d)/sample
status=0
"$root/build-run/vorlex" "$root/samples/sample.dic" "$out" || status=$?
echo
ls -l "$out"
exit $status
