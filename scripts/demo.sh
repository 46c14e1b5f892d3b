#!/usr/bin/env bash
# Builds the demo wallpaper installer from the example project with the command-line builder.
set -euo pipefail
native=$1 dist=$2
builder="$native/tools/builder/tessary-build"
project="$native/data/examples/demo.qvtx" # the build makes it from examples/demo, beside demo.swf
for f in "$builder" "$project" "$dist/installer.dat"; do
    if [ ! -e "$f" ]; then
        echo "demo: $f is missing; the build did not make it" >&2
        exit 1
    fi
done
out="$(cd "$dist" && pwd)/Tessary Demo Setup.exe"
"$builder" "$project" -o "$out" --stub "$dist/installer.dat" --data "$dist"
echo "demo: wrote $out"
