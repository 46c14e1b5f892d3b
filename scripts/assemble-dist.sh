#!/usr/bin/env bash
# Lays out the distribution folder: the maker, the installer stub as installer.dat, and the data files
# that the native build made from our own sources.
set -euo pipefail
native=$1 windows=$2 dist=$3
mkdir -p "$dist"
copy_if() { [ -f "$1" ] && cp -f "$1" "$2" || true; }
copy_if "$windows/maker/Tessary.exe" "$dist/Tessary.exe"
copy_if "$windows/installer/installer.exe" "$dist/installer.dat"
copy_if "$windows/tools/builder/tessary-build.exe" "$dist/tessary-build.exe"
if [ -d "$native/data/out" ]; then
    cp -f "$native"/data/out/* "$dist"/
fi
echo "dist: $(cd "$dist" && ls | tr '\n' ' ')"
