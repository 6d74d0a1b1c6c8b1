#!/usr/bin/env bash
# Makes the legacy locales that the tests run vorlex in, when they are
# missing (needs the locales package and root).
set -euo pipefail
locales=(ru_RU:CP1251 fr_FR:ISO-8859-1)
for entry in "${locales[@]}"; do
  name=${entry%%:*} charset=${entry#*:}
  normalised=$(echo "$charset" | tr -d '-' | tr '[:upper:]' '[:lower:]')
  locale -a | grep -qix "$name.$normalised" && continue
  echo "Making locale $name.$charset"
  localedef -i "$name" -f "$charset" "$name.$charset"
done
