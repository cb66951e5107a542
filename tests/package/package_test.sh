#!/usr/bin/env bash
# The Debian package's checks, one step a call: package_test.sh STEP BUILD_DIR WORK_DIR VERSION
#   build          makes the package from BUILD_DIR with cpack into WORK_DIR and unpacks it into WORK_DIR/root
#   contents       its control fields and its exact list of files, owners and modes
#   installed-run  the unpacked programs: --version, and a small copy by the unpacked carrytune-cli
#   desktop-files  the desktop entry and the AppStream metadata, by desktop-file-validate and appstreamcli
#   man-pages      both man pages render without a warning and hold their sections
#   lintian        lintian finds no error (its warnings are shown)
# A step whose tool is missing prints "SKIP: " and why, and exits 77.
set -euo pipefail
step=$1 build=$2 work=$3 version=$4
root=$work/root
app=org.carrytune.Carrytune

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
need() { # need TOOL PACKAGE
    command -v "$1" >/dev/null || skip "$1 is missing (package $2)"
}
package() {
    local debs=("$work"/carrytune_"$version"_*.deb)
    [[ -f ${debs[0]} ]] || fail "no package in $work: the step \"build\" did not make it"
    echo "${debs[0]}"
}

build() {
    need cpack cmake
    need dpkg-deb dpkg
    need dpkg-shlibdeps dpkg-dev
    need file file
    rm -rf "$work"
    mkdir -p "$work"
    if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
        cat "$work/cpack.log"
        fail "cpack failed"
    fi
    local deb
    deb=$(package)
    dpkg-deb -x "$deb" "$root"
    echo "made $deb"
}

contents() {
    need dpkg-deb dpkg
    local deb
    deb=$(package)
    dpkg-deb -f "$deb"
    [[ $(dpkg-deb -f "$deb" Package) == carrytune ]] || fail "package name"
    [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "version: not $version"
    [[ $(dpkg-deb -f "$deb" Section) == sound ]] || fail "section: not sound"
    local depends
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
        [[ ", $depends," == *", $library "* ]] || fail "Depends lacks $library (dpkg-shlibdeps)"
    done
    # The short description, then a long one of several lines.
    local description
    description=$(dpkg-deb -f "$deb" Description)
    (($(wc -l <<<"$description") >= 4)) || fail "the description has no long part"
    [[ $description != *";"* ]] || fail "the description was mangled (quotes turned into \";\")"

    local expected=(
        "-rwxr-xr-x root/root ./usr/bin/carrytune"
        "-rwxr-xr-x root/root ./usr/bin/carrytune-cli"
        "-rw-r--r-- root/root ./usr/share/applications/$app.desktop"
        "-rw-r--r-- root/root ./usr/share/doc/carrytune/changelog.gz"
        "-rw-r--r-- root/root ./usr/share/doc/carrytune/copyright"
        "-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/$app.svg"
        "-rw-r--r-- root/root ./usr/share/man/man1/carrytune-cli.1.gz"
        "-rw-r--r-- root/root ./usr/share/man/man1/carrytune.1.gz"
        "-rw-r--r-- root/root ./usr/share/metainfo/$app.metainfo.xml"
    )
    for size in 16 24 32 48 64 128 256; do
        expected+=("-rw-r--r-- root/root ./usr/share/icons/hicolor/${size}x${size}/apps/$app.png")
    done
    # Every file, without the folders: mode, owner and path.
    if ! diff <(printf '%s\n' "${expected[@]}" | sort -k3) \
        <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3); then
        fail "the package's files differ from those expected (<) where shown (>)"
    fi
}

installedRun() {
    local cli=$root/usr/bin/carrytune-cli window=$root/usr/bin/carrytune
    [[ -x $cli && -x $window ]] || fail "no programs in $root"
    [[ $("$cli" --version) == "carrytune-cli $version" ]] || fail "carrytune-cli --version"
    [[ $(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$window" --version) == "carrytune $version" ]] ||
        fail "carrytune --version"

    # A small copy: a relative entry, an absolute one, one that names no file.
    local run=$work/run
    rm -rf "$run"
    mkdir -p "$run/music/sub" "$run/stick"
    printf 'first song' >"$run/music/a.mp3"
    printf 'second song' >"$run/music/sub/b.mp3"
    printf '[playlist]\nFile1=a.mp3\nFile2=%s\nFile3=gone.mp3\nNumberOfEntries=3\n' \
        "$run/music/sub/b.mp3" >"$run/music/party.pls"
    local status=0 output
    output=$("$cli" "$run/music/party.pls" "$run/stick") || status=$?
    echo "$output"
    ((status == 1)) || fail "carrytune-cli exited $status, not 1"
    [[ $output == $'Err: gone.mp3\nВсего 2 файлов из 3' ]] || fail "carrytune-cli's log"
    cmp "$run/music/a.mp3" "$run/stick/a.mp3" && cmp "$run/music/sub/b.mp3" "$run/stick/b.mp3" ||
        fail "the copies differ from their sources"
    [[ $(ls -A "$run/stick" | tr '\n' ' ') == "a.mp3 b.mp3 " ]] || fail "more in the folder than the copies"
}

desktopFiles() {
    need desktop-file-validate desktop-file-utils
    need appstreamcli appstream
    local desktop=$root/usr/share/applications/$app.desktop metainfo=$root/usr/share/metainfo/$app.metainfo.xml
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
    grep -qx 'Exec=carrytune %f' "$desktop" || fail "the desktop entry does not pass the playlist"
    # The tree as installed: the metadata, the desktop entry it launches and the icon that entry names.
    appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata lacks the release $version"
}

manPages() {
    need man man-db
    for page in carrytune carrytune-cli; do
        local file=$root/usr/share/man/man1/$page.1.gz warnings text
        [[ -f $file ]] || fail "no $page(1) in the package"
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
        [[ -z $warnings ]] || fail "$page(1) renders with warnings: $warnings"
        text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$file" 2>/dev/null)
        for part in NAME SYNOPSIS DESCRIPTION PLAYLISTS "EXIT STATUS" EXAMPLE "Carrytune $version" "Всего"; do
            [[ $text == *"$part"* ]] || fail "$page(1) lacks \"$part\""
        done
        echo "$page(1): $(wc -l <<<"$text") lines"
    done
}

runLintian() {
    need lintian lintian
    local deb
    deb=$(package)
    lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian found errors"
    echo "lintian: no error"
}

case $step in
build) build ;;
contents) contents ;;
installed-run) installedRun ;;
desktop-files) desktopFiles ;;
man-pages) manPages ;;
lintian) runLintian ;;
*) fail "unknown step $step" ;;
esac
