#!/usr/bin/env bash
# Installs the Debian packages that building and testing vorlex needs, when
# they are missing. Run as root (or with sudo available).
set -euo pipefail

packages=(cmake ninja-build g++ zlib1g-dev libdeflate-dev libicu-dev libgtest-dev clang
          libclang-rt-14-dev time g++-mingw-w64-x86-64 libz-mingw-w64-dev wine
          libxml2-dev libxml2-utils locales nlohmann-json3-dev groff-base dpkg-dev file unzip)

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
