#!/usr/bin/env bash
# Lays out the distribution folder: the maker, the installer stub as installer.dat, and the data files
# that the native build made from our own sources. Then checks what the Windows programs must keep: the stub's
# size (it is copied into every installer made) and, for both programs, the large-address-aware flag.
set -euo pipefail
native=$1 windows=$2 dist=$3
# The stub's ceiling in bytes: 128 KiB, the size it was held to (with streaming, uninstall, per-monitor DPI and the
# live wallpaper's install and uninstall), and about 3.5 KB more for the check of every entry before the first page
# and its "Verifying the installer..." window (135,168 today), so that growth is a decision and not an accident: a
# raw picture, zlib's CRC tables, the printf engine or the exception machinery coming back goes over it at once.
stub_limit=${TESSARY_STUB_LIMIT:-135168}
mkdir -p "$dist"
copy_if() { [ -f "$1" ] && cp -f "$1" "$2" || true; }
copy_if "$windows/maker/Tessary.exe" "$dist/Tessary.exe"
copy_if "$windows/installer/installer.exe" "$dist/installer.dat"
copy_if "$windows/tools/builder/tessary-build.exe" "$dist/tessary-build.exe"
if [ -d "$native/data/out" ]; then
    cp -f "$native"/data/out/* "$dist"/
fi
# The live wallpaper (Windows 10 and later): the host and the Ruffle files, packed into every installer when
# live/files.txt lists them. Without the host (a build that has none) no list is written and installers carry none.
root=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$dist/live"
if [ -f "$windows/live/TessaryLive.exe" ] && [ -d "$root/node_modules/@ruffle-rs/ruffle" ]; then
    "$root/scripts/assemble-live.sh" "$dist/live" "$windows/live/TessaryLive.exe"
    echo "dist: live wallpaper: $(tr '\n' ' ' <"$dist/live/files.txt")"
else
    echo "dist: no live wallpaper (needs $windows/live/TessaryLive.exe and npm's Ruffle; installers carry none)"
fi
echo "dist: $(cd "$dist" && ls | tr '\n' ' ')"

failed=0
if [ -f "$dist/installer.dat" ]; then
    size=$(stat -c %s "$dist/installer.dat")
    if [ "$size" -gt "$stub_limit" ]; then
        echo "dist: installer.dat is $size bytes, over its ceiling of $stub_limit" >&2
        failed=1
    fi
fi
# A 32-bit program may use more than 2 GB only with this flag in its PE header (IMAGE_FILE_LARGE_ADDRESS_AWARE).
for program in Tessary.exe installer.dat tessary-build.exe; do
    [ -f "$dist/$program" ] || continue
    header=$(objdump -p "$dist/$program")
    if ! grep -qx $'\tlarge address aware' <<<"$header"; then
        echo "dist: $program is not large-address-aware" >&2
        failed=1
    fi
done
exit $failed
