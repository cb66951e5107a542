#!/usr/bin/env bash
# Installs with apt-get whatever Carrytune's build, tests and window need and this machine lacks.
# Usage: scripts/install-deps.sh [--run]   (--run adds what showing the window without a display needs, and
# what scripts/screenshots.sh needs)
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    libgtest-dev                 # core and command-line tests
    qt6-base-dev                 # Qt 6 Widgets, DBus (desktop notifications), Test, uic, moc, the JPEG plugin
    libexpat1-dev                # the XML parser of the WPL and XSPF readers
    libexpected-dev              # tl::expected, the core's answer for what may fail
    libxxhash-dev                # XXH3, the hash that checks a copy read back from the device
    libuchardet-dev              # guesses the code page of a playlist written in one (CP1251, CP866, ...)
    fonts-dejavu-core            # a sans font for the offscreen windows
    exfatprogs exfat-fuse        # a real exFAT file system for the copy tests
    util-linux                   # losetup, mount
    strace                       # system-call faults injected into the command line's tests
    python3-fusepy               # the slow stick: a FUSE folder that paces its writes (bench/slowstick)
    clang libclang-rt-14-dev     # libFuzzer and the sanitizers' runtimes for scripts/fuzz.sh
    dpkg-dev file                # the Debian package: dpkg-shlibdeps, and the file type check before it
    lintian desktop-file-utils appstream man-db   # the package's checks
)
if [[ "${1:-}" == "--run" ]]; then
    packages+=(xvfb xauth)
    packages+=(openbox imagemagick) # scripts/screenshots.sh: a window manager for the frames, import for the pictures
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if ((EUID != 0)); then
    if ! command -v sudo >/dev/null; then
        echo "install-deps.sh: run this as root (there is no sudo) to install: ${missing[*]}" >&2
        exit 1
    fi
    sudo=(sudo)
fi
echo "Installing with apt-get: ${missing[*]}"
echo "This takes a few minutes on a fresh machine; apt-get's progress follows."
# Another apt-get (an automatic upgrade on a fresh machine) holds the lock for a while: wait for it.
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
