#!/usr/bin/env bash
# Lays out the live wallpaper's files as the maker and tessary-build pack them: LIVE_DIR/TessaryLive.exe (a copy of
# HOST), LIVE_DIR/ruffle/ with the Ruffle files of live/ruffle-files.txt from node_modules, and LIVE_DIR/files.txt
# listing them all, the host first.
# Usage: scripts/assemble-live.sh LIVE_DIR HOST
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
from="$root/node_modules/@ruffle-rs/ruffle"
dest=$1 host=$2
mkdir -p "$dest/ruffle"
cp -f "$host" "$dest/TessaryLive.exe"
list=TessaryLive.exe$'\n'
while IFS= read -r name; do
    case "$name" in '' | '#'*) continue ;; esac
    if [ ! -f "$from/$name" ]; then
        echo "assemble-live: $from/$name is missing (npm ci, or live/ruffle-files.txt is behind the Ruffle version)" >&2
        exit 1
    fi
    cp -f "$from/$name" "$dest/ruffle/$name"
    list+="ruffle/$name"$'\n'
done <"$root/live/ruffle-files.txt"
printf '%s' "$list" >"$dest/files.txt"
