#!/usr/bin/env bash
# Builds a static libdeflate for the Windows build, which Debian does not
# ship for mingw-w64, from Debian's own source package:
#   windows-libdeflate.sh CACHE_DIR
# prints the directory holding include/libdeflate.h and lib/libdeflate.a.
# Configuring the Windows build runs it (cmake/windows_libdeflate.cmake).
#
# - The version is the installed libdeflate-dev's, the library the Linux build
#   links (else the newest Debian has). One built already, in
#   CACHE_DIR/libdeflate-<version>-<target>, is used as it is: nothing is
#   fetched or built.
# - The source comes through apt with a configuration, sources list, index
#   state and cache of its own in CACHE_DIR/apt, from the suites the machine's
#   apt uses (deb-src of them), so the machine's own apt is left as it was.
#   apt checks the Release files' signature against Debian's archive keyring
#   and the downloaded files against the signed hashes; dpkg-source checks
#   them again against the .dsc as it unpacks.
# - libdeflate's own Makefile builds the static library alone, no programs,
#   with $CC and $AR (default the posix-thread mingw-w64 gcc, as
#   cmake/mingw-w64-x86_64.cmake, and its ar).
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 CACHE_DIR" >&2
  exit 2
fi
mkdir -p "$1"
cache=$(cd "$1" && pwd)
cc=${CC:-x86_64-w64-mingw32-gcc-posix}
ar=${AR:-x86_64-w64-mingw32-ar}
target=$("$cc" -dumpmachine)
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# Two builds configured at once build it once.
exec 9>"$cache/libdeflate.lock"
flock 9

built() { echo "$cache/libdeflate-$1-$target"; }
version=$(dpkg-query -W -f='${source:Version}' libdeflate-dev 2>/dev/null || true)
if [ -n "$version" ] && [ -f "$(built "$version")/lib/libdeflate.a" ]; then
  built "$version"
  exit 0
fi

# Everything below reports on standard error: standard output is the answer.
exec 3>&1 1>&2
echo "Building libdeflate ${version:-(newest)} for $target from Debian's source package"

# The machine's suites (bookworm, bookworm-updates, bookworm-security, …), as
# sources, from whatever lists the machine's apt reads; other vendors'
# repositories are left out, and each is checked against Debian's keyring.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || { echo "No VERSION_CODENAME in /etc/os-release"; exit 1; }
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' |
  awk -v codename="$codename" -v keyring="$keyring" '
    $2 == codename || index($2, codename "-") == 1 {
      print "deb-src [signed-by=" keyring "] " $0
    }' | sort -u >"$apt_dir/sources.list"
if [ ! -s "$apt_dir/sources.list" ]; then
  echo "The machine's apt sources name no $codename suite"
  exit 1
fi
# Read after the machine's configuration, so it wins; the update hooks
# (AppStream, PackageKit) would refresh the machine's caches, not this one.
cat >"$apt_dir/apt.conf" <<EOF
#clear APT::Update::Pre-Invoke;
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "/dev/null";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
EOF
apt=(apt-get -q -c "$apt_dir/apt.conf")
"${apt[@]}" update

work=$(mktemp -d "$cache/libdeflate-work-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"${apt[@]}" source --download-only "libdeflate${version:+=$version}"
dsc=(libdeflate_*.dsc)
version=$(sed -n 's/^Version: //p' "${dsc[0]}")
dpkg-source -x "${dsc[0]}" source

if [ ! -f source/Makefile ]; then
  echo "libdeflate $version has no Makefile: this script builds only through it"
  exit 1
fi
# On Windows targets libdeflate names its static library libdeflatestatic.lib.
make -C source -j"$(nproc)" CC="$cc" AR="$ar" libdeflatestatic.lib
mkdir -p prefix/include prefix/lib
cp source/libdeflate.h prefix/include/
cp source/libdeflatestatic.lib prefix/lib/libdeflate.a
cp source/COPYING prefix/
rm -rf "$(built "$version")"
mv prefix "$(built "$version")"
echo "libdeflate $version for $target is in $(built "$version")"
built "$version" >&3
