#!/usr/bin/env bash
# Builds the release packages into dist/:
# - vorlex_<version>_amd64.deb and python3-vorlex_<version>_amd64.deb (the
#   Python module) from a native build (build-package), their dependencies
#   found by dpkg-shlibdeps;
# - libvorlex<N>_<version>_amd64.deb (the shared library, N its SONAME's number) and
#   libvorlex-dev_<version>_amd64.deb (its headers, development link, CMake
#   package and pkg-config file) from the same build;
# - vorlex-<version>-windows-x86_64.zip from the mingw-w64 build
#   (build-package-windows): vorlex.exe, README.txt and LICENSE.
# Check them with scripts/check-packages.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# Under /usr the library goes where Debian keeps it (lib/<multiarch>).
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLEX_BUILD_TESTS=OFF \
  -DVORLEX_WERROR=ON -DVORLEX_PYTHON=ON -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build-package
cmake -S . -B build-package-windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLEX_WERROR=ON \
  -DVORLEX_INFLATE=libdeflate -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build-package-windows

mkdir -p dist
for build in build-package build-package-windows; do
  rm -f "$build"/*.deb "$build"/*.zip
  (cd "$build" && cpack)
done
rm -f dist/vorlex_*.deb dist/python3-vorlex_*.deb dist/libvorlex*.deb dist/vorlex-*-windows-*.zip
cp build-package/vorlex_*.deb build-package/python3-vorlex_*.deb build-package/libvorlex*.deb \
  build-package-windows/vorlex-*.zip dist/
ls -l dist
