#!/usr/bin/env bash
# The Windows programs that the Wine suites run, laid out in WINE_PROGRAMS as the suites expect them
# (installer/installer.exe, maker/Tessary.exe, tools/builder/tessary-build.exe, live/TessaryLive.exe), with the
# Windows-only code's test programs in win32-tests/ and the live host's fake shell and runtime in live-fakes/.
#
#   scripts/wine-programs.sh DIST WINE_PROGRAMS [JOBS]
#
# Where this machine's Wine runs 32-bit programs (natively, or under qemu-i386: scripts/wine-env.sh) the programs
# are the shipped files of DIST themselves, linked, and the test programs are built for i686. Only where it cannot,
# everything is a 64-bit copy built from the same sources, and the suites say so.
set -euo pipefail
[ $# -ge 2 ] || { echo "Usage: $0 DIST WINE_PROGRAMS [JOBS]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$(realpath "$1")
programs=$(realpath -m "$2")
jobs=${3:-$(nproc)}
arch=$("$root/scripts/wine-env.sh" --arch)

if [ "$arch" = i686 ]; then
    # A 64-bit copy left from an earlier run would shadow the links.
    [ ! -f "$programs/CMakeCache.txt" ] || rm -rf "$programs"
    mkdir -p "$programs"/{installer,maker,tools/builder,live}
    link() { # file of DIST, its place in WINE_PROGRAMS
        [ -f "$dist/$1" ] || { echo "wine-programs: $dist/$1 missing (make dist)" >&2; exit 1; }
        ln -sfn "$dist/$1" "$programs/$2"
    }
    link installer.dat installer/installer.exe
    link Tessary.exe maker/Tessary.exe
    link tessary-build.exe tools/builder/tessary-build.exe
    link live/TessaryLive.exe live/TessaryLive.exe
else
    "$root/scripts/configure.sh" "$root" "$programs" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake"
    cmake --build "$programs" -j "$jobs" --target tessary_exe installer_exe tessary-build tessary_live_exe
fi
for tests in win32:win32-tests live/wine:live-fakes; do
    "$root/scripts/configure.sh" "$root/tests/${tests%%:*}" "$programs/${tests#*:}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/tests/win32/mingw-tests.cmake" -DTESSARY_TEST_ARCH="$arch"
    cmake --build "$programs/${tests#*:}" -j "$jobs"
done
echo "wine-programs: $arch in $programs"
