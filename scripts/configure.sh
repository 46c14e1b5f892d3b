#!/usr/bin/env bash
# Configures a CMake build folder: scripts/configure.sh SOURCE BUILD [cmake arguments...]
# A build folder copied or moved from elsewhere (a cp -a of a built tree, a renamed clone) keeps a cache that names
# its old place, which CMake refuses: such a cache is dropped and the folder configured afresh for where it is now.
set -euo pipefail
[ $# -ge 2 ] || { echo "Usage: $0 SOURCE BUILD [cmake arguments...]" >&2; exit 2; }
source=$1 build=$2
shift 2
cache=$build/CMakeCache.txt
if [ -f "$cache" ]; then
    made_for=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
    made_in=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")
    if [ "$made_for" != "$(realpath "$source")" ] || [ "$made_in" != "$(realpath "$build")" ]; then
        echo "configure: $build was configured in $made_in; configuring it afresh here" >&2
        rm -rf "$cache" "$build/CMakeFiles"
    fi
fi
cmake -S "$source" -B "$build" "$@" >/dev/null
