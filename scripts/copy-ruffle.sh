#!/usr/bin/env bash
# Copies the Ruffle files the live wallpaper needs (live/ruffle-files.txt) from node_modules into DEST_DIR.
# Usage: scripts/copy-ruffle.sh DEST_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
from="$root/node_modules/@ruffle-rs/ruffle"
dest=$1
mkdir -p "$dest"
while IFS= read -r name; do
    case "$name" in '' | '#'*) continue ;; esac
    if [ ! -f "$from/$name" ]; then
        echo "copy-ruffle: $from/$name is missing (npm ci, or live/ruffle-files.txt is behind the Ruffle version)" >&2
        exit 1
    fi
    cp -f "$from/$name" "$dest/$name"
done <"$root/live/ruffle-files.txt"
