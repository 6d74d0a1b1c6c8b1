#!/usr/bin/env bash
# Fails when the shared library exports a name outside its face: every
# defined dynamic symbol, demangled, must belong to vorlex::Package or
# vorlex::WordStream or be vorlex::Version() or vorlex::KindName().
set -euo pipefail
library=$1
symbols=$(nm -D --defined-only -C "$library" | cut -d' ' -f3-)
[ -n "$symbols" ] || { echo "no exported symbols in $library"; exit 1; }
echo "$symbols"
# Typeinfo of the two classes is theirs too; nothing of the C++ runtime
# needs exporting (libstdc++ is linked as a shared library), and their
# private State stays inside.
allowed='^((typeinfo( name)? for )?vorlex::(Package|WordStream)(::|$)|vorlex::Version\(\)$|vorlex::KindName\(vorlex::ErrorKind\)$)'
if others=$(grep -Ev "$allowed" <<<"$symbols" || grep -E '::State' <<<"$symbols"); then
  echo "exported beyond the library's face:"
  echo "$others"
  exit 1
fi
