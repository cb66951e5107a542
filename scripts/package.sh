#!/usr/bin/env bash
# Builds the Debian package of Carrytune and, with --install, installs it with apt-get.
# Usage: scripts/package.sh [--install]
# Installs what the build needs, builds in build-package/ (Release, Debian's compiler flags, no tests) and
# writes build-package/carrytune_VERSION_ARCH.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-package

scripts/install-deps.sh
# The compiler and linker flags Debian builds its own packages with (hardening among them).
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS" # CMake reads no CPPFLAGS
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$build"
rm -f "$build"/carrytune_*.deb
(cd "$build" && cpack -G DEB)
debs=("$PWD/$build"/carrytune_*.deb)
echo "The package: ${debs[0]}"

if [[ "${1:-}" == "--install" ]]; then
    sudo=()
    if ((EUID != 0)); then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get install -y "${debs[0]}"
fi
