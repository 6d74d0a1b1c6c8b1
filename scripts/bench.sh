#!/usr/bin/env bash
# Builds an optimised vorlex with the benchmark and runs it: generated
# packages (256 MiB with 64 KiB and 1 MiB blocks, 1 GiB, and 256 MiB of real
# words from Debian's word lists) in build-bench/data, each run several times
# (default 5), medians, ratios, peak memory and the in-memory conversion rate;
# then the Python module's pass over every word of the real words; then the
# thread counts (-T 1, 2 and 8 in pairs, peak memory at -T 64).
#   bash scripts/bench.sh [runs]          all of it
#   bash scripts/bench.sh threads [pairs] the thread counts alone
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# Word lists of seven languages; installed when missing, like install-deps.sh.
word_packages=(wamerican wngerman wfrench hunspell-ru hunspell-el mecab-ipadic ibus-table-wubi
               sqlite3)
missing=()
for package in "${word_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLEX_BUILD_TESTS=OFF \
  -DVORLEX_BENCH=ON -DVORLEX_PYTHON=ON >/dev/null
cmake --build build-bench

# One UTF-8 word a line, each list in its own order: hunspell's lists lose
# their count line and /flags, mecab-ipadic's EUC-JP entries keep their
# surface form, the Wubi table its phrases.
mkdir -p build-bench/data
words=build-bench/data/real-words.txt
if [ ! -s "$words" ]; then
  {
    cat /usr/share/dict/american-english /usr/share/dict/ngerman /usr/share/dict/french
    tail -n +2 /usr/share/hunspell/ru_RU.dic | cut -d/ -f1
    tail -n +2 /usr/share/hunspell/el_GR.dic | iconv -f ISO-8859-7 -t UTF-8 | cut -d/ -f1
    cat /usr/share/mecab/dic/ipadic/*.csv | iconv -f EUC-JP -t UTF-8 | cut -d, -f1 | LC_ALL=C sort -u
    sqlite3 /usr/share/ibus-table/tables/wubi-jidian86.db 'SELECT DISTINCT phrase FROM phrases ORDER BY tabkeys'
  } | tr -d '\r' | grep -v '^$' >"$words.part"
  mv "$words.part" "$words"
fi

if [ "${1:-}" = threads ]; then
  build-bench/bench/vorlex_bench build-bench/data threads "${2:-9}" "$words"
  exit
fi

build-bench/bench/vorlex_bench build-bench/data "${1:-5}" "$words"

# The Python module on the real words: every word against vorlex -p words.
/usr/bin/python3 bench/python_words.py build-bench build-bench/data/preal.dic "${1:-5}"

build-bench/bench/vorlex_bench build-bench/data threads "${1:-9}" "$words"
