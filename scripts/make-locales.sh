#!/usr/bin/env bash
# Makes the legacy locales that the tests run vorlex in, when they are
# missing (needs the locales package and root).
set -euo pipefail
locales=(ru_RU:CP1251 fr_FR:ISO-8859-1 ru_RU:KOI8-R th_TH:TIS-620 ja_JP:SHIFT_JIS ja_JP:EUC-JP
         ko_KR:EUC-KR zh_HK:BIG5-HKSCS zh_CN:GB18030 hy_AM:ARMSCII-8)
for entry in "${locales[@]}"; do
  name=${entry%%:*} charset=${entry#*:}
  normalised=$(echo "$charset" | tr -d '_-' | tr '[:upper:]' '[:lower:]')
  locale -a | grep -qix "$name.$normalised" && continue
  echo "Making locale $name.$charset"
  # Shift_JIS puts the yen sign and overline on 5C and 7E: localedef warns
  # that the set is not ASCII, and without this would exit 1 after writing.
  localedef --no-warnings=ascii -i "$name" -f "$charset" "$name.$charset"
  [ "$(LC_ALL="$name.$charset" locale charmap)" = "$charset" ] || {
    echo "locale $name.$charset was not made" >&2
    exit 1
  }
done
