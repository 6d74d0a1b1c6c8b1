#!/usr/bin/env bash
# Installs the Debian packages vorlex needs, when they are missing. Run as
# root (or with sudo available).
#   install-deps.sh build   what building and running the tool needs
#   install-deps.sh         that and what the tests, the Windows build, the
#                           fuzz targets, the Python module and the packages
#                           need
set -euo pipefail

packages=(cmake ninja-build g++ zlib1g-dev libdeflate-dev libicu-dev nlohmann-json3-dev)
if [ "${1:-all}" != build ]; then
  # dpkg-dev: dpkg-source and make for the Windows build's libdeflate
  # (scripts/windows-libdeflate.sh), dpkg-shlibdeps for the .deb;
  # pkg-config for the test that builds a program against the installed
  # library; python3-build, -setuptools, -wheel and -venv for the module's
  # wheel, built and installed into a venv with no index.
  packages+=(libgtest-dev clang libclang-rt-14-dev time g++-mingw-w64-x86-64 libz-mingw-w64-dev
             wine libxml2-dev libxml2-utils locales groff-base dpkg-dev file unzip python3
             python3-dev pybind11-dev python3-pytest tmux pkg-config
             python3-build python3-setuptools python3-wheel python3-venv)
  packages+=(python3-mypy)  # the Python module's type stubs (test python_types)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
