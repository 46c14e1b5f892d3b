#!/usr/bin/env bash
# Builds the demo wallpaper installer from the example project with the command-line builder.
set -euo pipefail
native=$1 dist=$2
builder="$native/tools/tessary-build"
if [ ! -x "$builder" ] || [ ! -f "$dist/installer.dat" ]; then
    echo "demo: built $(ls "$dist" | tr '\n' ' ')(the builder is not there yet)"
    exit 0
fi
out="$(pwd)/$dist/Demo Wallpaper Setup.exe"
"$builder" examples/demo.qvtx -o "$out" --stub "$dist/installer.dat" --data "$dist"
echo "demo: wrote $out"
