#!/usr/bin/env bash
# Checks what scripts/package.sh wrote into dist/: the .deb's control fields
# and files, its vorlex run from an unpacked copy on the sample package, the
# Python module's .deb likewise (with its metadata), the library's two .debs likewise, and the entries of the Windows zip and its
# README.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

version=$(sed -n 's/^project(vorlex VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
soversion=$(sed -n 's/^set(VORLEX_SOVERSION \([0-9]*\)).*/\1/p' CMakeLists.txt)
library=libvorlex$soversion
deb=dist/vorlex_${version}_amd64.deb
zip=dist/vorlex-${version}-windows-x86_64.zip
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

work=$(mktemp -d /tmp/vorlex-check-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The control fields.
[ -f "$deb" ] || { echo "FAIL: $deb is missing; run scripts/package.sh"; exit 1; }
dpkg-deb -I "$deb" | tee "$work/info"
for field in "Package: vorlex" "Version: $version" "Architecture: amd64" "Section: utils" \
             "Maintainer: " "Description: " "Depends: .*libc6"; do
  grep -Eq "^ $field" "$work/info" || fail "dpkg-deb -I shows no '$field'"
done
# Found by dpkg-shlibdeps, not written by hand.
grep -Eq '^ Depends: .*libdeflate' "$work/info" || fail "Depends names no libdeflate"

# The files, unpacked as dpkg would.
dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/vorlex usr/share/man/man1/vorlex.1.gz usr/share/doc/vorlex/copyright \
            usr/share/doc/vorlex/README.md; do
  [ -f "$work/root/$file" ] || fail "the .deb has no $file"
done
cmp -s LICENSE "$work/root/usr/share/doc/vorlex/copyright" ||
  fail "usr/share/doc/vorlex/copyright is not the licence"
zcat "$work/root/usr/share/man/man1/vorlex.1.gz" | cmp -s - doc/vorlex.1 ||
  fail "usr/share/man/man1/vorlex.1.gz is not doc/vorlex.1"

# The packaged program on the bundled sample package.
status=0
"$work/root/usr/bin/vorlex" "$root/samples/sample.dic" "$work/out" >"$work/run.log" || status=$?
if [ "$status" -ne 0 ]; then
  cat "$work/run.log"
  fail "the packaged vorlex exited with $status on samples/sample.dic"
fi
for part in xml da0 da1 da2 da3; do
  [ -f "$work/out/out.$part" ] || fail "the packaged vorlex wrote no out.$part"
done

# The Python module's package: its control fields, its files where the
# system's Python looks, and the module imported from an unpacked copy.
pydeb=dist/python3-vorlex_${version}_amd64.deb
[ -f "$pydeb" ] || { echo "FAIL: $pydeb is missing; run scripts/package.sh"; exit 1; }
dpkg-deb -I "$pydeb" | tee "$work/pyinfo"
for field in "Package: python3-vorlex" "Version: $version" "Section: python" \
             "Depends: .*python3 \(>= 3\.[0-9]+~\), python3 \(<< 3\.[0-9]+\)" "Depends: .*libc6"; do
  grep -Eq "^ $field" "$work/pyinfo" || fail "python3-vorlex: dpkg-deb -I shows no '$field'"
done
dpkg-deb -x "$pydeb" "$work/pyroot"
site=usr/lib/python3/dist-packages
[ -f "$work/pyroot/$site/vorlex/__init__.py" ] || fail "python3-vorlex has no $site/vorlex/__init__.py"
ls "$work/pyroot/$site/vorlex/"_vorlex.cpython-*.so >/dev/null 2>&1 ||
  fail "python3-vorlex has no $site/vorlex/_vorlex.cpython-*.so"
cmp -s LICENSE "$work/pyroot/usr/share/doc/python3-vorlex/copyright" ||
  fail "python3-vorlex's copyright is not the licence"
[ -z "$(find "$work/pyroot" -path '*/usr/bin/*')" ] || fail "python3-vorlex holds a program"
words=$(PYTHONPATH="$work/pyroot/$site" /usr/bin/python3 -c \
  'import sys, vorlex; print(sum(1 for _ in vorlex.open(sys.argv[1]).words()))' \
  "$root/samples/sample.dic") || fail "the packaged module cannot read samples/sample.dic"
expected_words=$("$work/root/usr/bin/vorlex" -z -p words "$root/samples/sample.dic" | tr -cd '\0' | wc -c)
[ "$words" = "$expected_words" ] ||
  fail "the packaged module read $words words of samples/sample.dic, vorlex -p words $expected_words"
# Its metadata, as pip would have written it, so that importlib.metadata
# knows the module, with dpkg named as its installer; py.typed for type
# checkers; then the module's own tests of its files and metadata, on the
# unpacked copy.
[ -f "$work/pyroot/$site/vorlex/py.typed" ] || fail "python3-vorlex has no $site/vorlex/py.typed"
dist_info=$site/vorlex-$version.dist-info
for file in METADATA top_level.txt INSTALLER; do
  [ -f "$work/pyroot/$dist_info/$file" ] || fail "python3-vorlex has no $dist_info/$file"
done
[ "$(cat "$work/pyroot/$dist_info/INSTALLER" 2>/dev/null)" = debian ] ||
  fail "python3-vorlex's $dist_info/INSTALLER does not say debian"
metadata_version=$(PYTHONPATH="$work/pyroot/$site" /usr/bin/python3 -c \
  'import importlib.metadata; print(importlib.metadata.version("vorlex"))') ||
  fail "importlib.metadata does not know the packaged module"
[ "$metadata_version" = "$version" ] ||
  fail "importlib.metadata gives the packaged module version '$metadata_version', not $version"
(cd "$work" && PYTHONPATH="$work/pyroot/$site" PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider "$root/python/tests/test_metadata.py") ||
  fail "the module's metadata tests fail on the packaged module"

# The library's packages: their fields, their files, and a program built
# against libvorlex-dev and run on the library's package, both unpacked in one root.
libdeb=dist/${library}_${version}_amd64.deb
devdeb=dist/libvorlex-dev_${version}_amd64.deb
for package in "$libdeb" "$devdeb"; do
  [ -f "$package" ] || { echo "FAIL: $package is missing; run scripts/package.sh"; exit 1; }
done
dpkg-deb -I "$libdeb" | tee "$work/libinfo"
for field in "Package: ${library}" "Version: $version" "Architecture: amd64" "Section: libs" \
             "Maintainer: " "Description: " "Depends: .*libc6" "Depends: .*libstdc\+\+6" \
             "Depends: .*libdeflate" "Depends: .*libicu"; do
  grep -Eq "^ $field" "$work/libinfo" || fail "${library}: dpkg-deb -I shows no '$field'"
done
# Its shlibs file tells dpkg-shlibdeps of the programs built against it.
dpkg-deb -I "$libdeb" shlibs | grep -q "^libvorlex $soversion $library" ||
  fail "$library has no shlibs file naming libvorlex $soversion"
dpkg-deb -I "$devdeb" | tee "$work/devinfo"
for field in "Package: libvorlex-dev" "Version: $version" "Architecture: amd64" \
             "Section: libdevel" "Maintainer: " "Description: " \
             "Depends: ${library} \(= $version\)"; do
  grep -Eq "^ $field" "$work/devinfo" || fail "libvorlex-dev: dpkg-deb -I shows no '$field'"
done
dpkg-deb -x "$libdeb" "$work/libroot"
dpkg-deb -x "$libdeb" "$work/devroot"
dpkg-deb -x "$devdeb" "$work/devroot"
libdir=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
[ "$(cd "$work/libroot" && find . -type f -o -type l | sort)" = "$(printf '%s\n' \
  "./$libdir/libvorlex.so.${soversion}" "./$libdir/libvorlex.so.$version" \
  ./usr/share/doc/${library}/copyright | sort)" ] ||
  fail "${library} holds $(cd "$work/libroot" && find . -type f -o -type l | sort | xargs)"
[ "$(readelf -d "$work/libroot/$libdir/libvorlex.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')" \
  = libvorlex.so.${soversion} ] || fail "${library}'s library has no SONAME libvorlex.so.${soversion}"
for file in usr/include/vorlex/vorlex.h usr/include/vorlex/export.h usr/include/vorlex/version.h \
            "$libdir/libvorlex.so" "$libdir/cmake/vorlex/vorlexConfig.cmake" \
            "$libdir/cmake/vorlex/vorlexConfigVersion.cmake" \
            "$libdir/cmake/vorlex/vorlexTargets.cmake" "$libdir/pkgconfig/vorlex.pc" \
            usr/share/doc/libvorlex-dev/copyright; do
  [ -e "$work/devroot/$file" ] || fail "libvorlex-dev has no $file"
done
[ "$(readlink "$work/devroot/$libdir/libvorlex.so")" = libvorlex.so.${soversion} ] ||
  fail "libvorlex-dev's libvorlex.so does not link to libvorlex.so.${soversion}"
grep -qx 'prefix=/usr' "$work/devroot/$libdir/pkgconfig/vorlex.pc" ||
  fail "vorlex.pc does not name the prefix /usr"
c++ -std=c++20 -I"$work/devroot/usr/include" "$root/tests/consumer/main.cc" \
  -L"$work/devroot/$libdir" -lvorlex -o "$work/consumer" || fail "no program builds against libvorlex-dev"
LD_LIBRARY_PATH="$work/libroot/$libdir" "$work/consumer" "$root/samples/sample.dic" \
  "$work/missing.dic" | tr -cd '\0' | wc -c >"$work/consumer-words" ||
  fail "the program built against libvorlex-dev failed on samples/sample.dic"
[ "$(cat "$work/consumer-words")" = "$expected_words" ] ||
  fail "the program built against libvorlex-dev read $(cat "$work/consumer-words") words, vorlex -p words $expected_words"

# The Windows zip: exactly the program, the README, the licence and that of
# libdeflate, which the program holds.
[ -f "$zip" ] || { echo "FAIL: $zip is missing; run scripts/package.sh"; exit 1; }
unzip -l "$zip"
top=vorlex-${version}-windows-x86_64
expected=$(printf '%s\n' "$top/LICENSE" "$top/LICENSE-libdeflate.txt" "$top/README.txt" \
  "$top/vorlex.exe")
entries=$(unzip -Z1 "$zip" | sort)
[ "$entries" = "$expected" ] || fail "the zip holds $(echo $entries), not $(echo $expected)"

# README.txt: Windows line ends on every line, how to use vorlex.exe there
# first, then the README whole.
readme=$work/README.txt
unzip -p "$zip" "$top/README.txt" >"$readme"
lf=$(tr -cd '\n' <"$readme" | wc -c)
cr=$(tr -cd '\r' <"$readme" | wc -c)
crlf=$(grep -c $'\r$' "$readme" || true)
{ [ "$lf" -gt 0 ] && [ "$cr" -eq "$lf" ] && [ "$crlf" -eq "$lf" ]; } ||
  fail "README.txt's lines do not all end in CRLF ($lf LF, $cr CR, $crlf CRLF)"
[ "$(head -n 1 "$readme" | tr -d '\r')" = "vorlex for Windows" ] ||
  fail "README.txt does not begin with the section on using vorlex.exe on Windows"
usage=$(tr -d '\r' <"$readme" | sed '/^# vorlex$/,$d')
for shown in "Command Prompt" "PowerShell" ".\\vorlex.exe" "vorlex.exe LEXAB.DIC" \
             "vorlex.exe LEXAB.DIC mydir" "vorlex.exe LEXAB.DIC mydir /raw" \
             'D:\dicts\LEXAB' "vorlex.exe --help" "ERROR=<code>"; do
  grep -qF -- "$shown" <<<"$usage" || fail "README.txt's Windows section does not show '$shown'"
done
tr -d '\r' <"$readme" | tail -c "$(wc -c <README.md)" | cmp -s - README.md ||
  fail "README.txt does not go on with README.md"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "packages OK: $deb $pydeb $libdeb $devdeb $zip"
