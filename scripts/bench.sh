#!/usr/bin/env bash
# Measures the command-line builder against the standard tools on Flash videos of about 10, 60 and 200 MB, in one
# run on this machine, and prints one table of ratios with the goals beside them. A measurement, not a test: it
# always ends with exit code 0 when it could measure.
#
#   scripts/bench.sh NATIVE_BUILD DIST [WORK]
#
# NATIVE_BUILD holds tessary-build and tessary-make-project, DIST the stub (installer.dat) and the player files.
# The videos are made with ffmpeg once and kept in WORK (default NATIVE_BUILD/bench). BENCH_SIZES lists the sizes
# in MB (default "10 60 200"); BENCH_RUNS how often each command runs, the fastest run counting (default 1).
set -euo pipefail
[ $# -ge 2 ] || { echo "Usage: $0 NATIVE_BUILD DIST [WORK]" >&2; exit 2; }
repo=$(realpath "$(dirname "$0")/..")
native=$(realpath "$1")
dist=$(realpath "$2")
work=$(realpath -m "${3:-$native/bench}")
sizes=${BENCH_SIZES:-10 60 200}
runs=${BENCH_RUNS:-1}
builder=$native/tools/builder/tessary-build
maker=$native/tools/project/tessary-make-project
stub=$dist/installer.dat
for f in "$builder" "$maker" "$stub" "$dist/FLVPlayer.swf" "$dist/swfobject.js"; do
    [ -e "$f" ] || { echo "bench: $f is missing; build it first (make dist)" >&2; exit 1; }
done
for tool in ffmpeg pigz gzip /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/deps.sh bench)" >&2; exit 1; }
done
mkdir -p "$work"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The test video: a moving picture with grain and a noise sound track at 4 Mbit/s, about 0.52 MB a second.
video() { # size in MB -> path
    local mb=$1 file=$work/video-$1mb.flv
    if [ ! -s "$file" ]; then
        local seconds=$((mb * 19 / 10))
        echo "bench: making a ${mb} MB video ($seconds s) in $file" >&2
        ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=640x480:rate=25 -f lavfi -i anoisesrc \
            -vf noise=alls=20:allf=t -c:v flv -b:v 4M -c:a libmp3lame -t "$seconds" -f flv "$file.part"
        mv "$file.part" "$file"
    fi
    echo "$file"
}

# Runs a command BENCH_RUNS times; sets wall (seconds, the fastest run) and peak (MiB, the largest resident size).
measure() {
    local best="" most=0 i start end kb
    for ((i = 0; i < runs; i++)); do
        start=$(date +%s%N)
        /usr/bin/time -f %M -o "$scratch/mem" "$@" >/dev/null 2>"$scratch/err" ||
            { echo "bench: failed: $*" >&2; cat "$scratch/err" >&2; exit 1; }
        end=$(date +%s%N)
        kb=$(tail -1 "$scratch/mem")
        local took=$(((end - start) / 1000))
        if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
        if [ "$kb" -gt "$most" ]; then most=$kb; fi
    done
    wall=$(awk -v us="$best" 'BEGIN { printf "%.3f", us / 1e6 }')
    peak=$(awk -v kb="$most" 'BEGIN { printf "%.1f", kb / 1024 }')
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
size_of() { stat -c %s "$1"; }

extract=no
if "$builder" --help 2>&1 | grep -q -- --extract; then
    extract=yes
fi

declare -A row
stub_bytes=$(size_of "$stub")
for mb in $sizes; do
    movie=$(video "$mb")
    movie_bytes=$(size_of "$movie")
    echo "bench: $mb MB ($movie_bytes bytes)" >&2
    dir=$scratch/$mb
    mkdir -p "$dir"
    ln -sf "$movie" "$dir/movie.flv"
    sed -e "s|^GUID=.*|GUID={6A1F3B2C-4D5E-4F60-8172-93A4B5C6D7E8}|" -e "s|^Flash0=.*|Flash0=$movie|" \
        -e "s|^FileTitle=.*|FileTitle=Bench|" -e "s|^OutputFile=.*|OutputFile=bench.exe|" \
        "$repo/tools/project/blankProject.ini" >"$dir/bench.ini"
    "$maker" "$dir/bench.qvtx" "$dir/bench.ini"

    # Without the live wallpaper's player files: they are the same 5 MB in every installer, and the figures are
    # about what is done with the movie.
    measure "$builder" "$dir/bench.qvtx" -o "$dir/bench.exe" --stub "$stub" --data "$dist" --no-live
    build_wall=$wall build_peak=$peak
    package_bytes=$(($(size_of "$dir/bench.exe") - stub_bytes))
    measure sh -c 'pigz -9 -c "$1" >"$2"' sh "$movie" "$dir/movie.pigz.gz"
    pigz_wall=$wall
    measure sh -c 'gzip -9 -c "$1" >"$2"' sh "$movie" "$dir/movie.gz"
    gzip_wall=$wall
    gzip_bytes=$(size_of "$dir/movie.gz")
    measure sh -c 'gzip -d -c "$1" >/dev/null' sh "$dir/movie.gz"
    gunzip_null=$wall
    measure sh -c 'gzip -d -c "$1" >"$2"' sh "$dir/movie.gz" "$dir/movie.back"
    gunzip_file=$wall
    rm -f "$dir/movie.back" "$dir/movie.pigz.gz"
    measure "$builder" --list "$dir/bench.exe"
    row[list,$mb]=$(ratio "$wall" "$gunzip_null")
    read_peak=$peak
    if [ $extract = yes ]; then
        measure "$builder" --extract "$dir/bench.exe" "$dir/out"
        row[extract,$mb]=$(ratio "$wall" "$gunzip_file")
        rm -rf "$dir/out"
        read_peak=$(awk -v a="$read_peak" -v b="$peak" 'BEGIN { print (a > b ? a : b) }')
    else
        row[extract,$mb]="n/a"
    fi
    row[pigz,$mb]=$(ratio "$build_wall" "$pigz_wall")
    row[gzip,$mb]=$(ratio "$build_wall" "$gzip_wall")
    row[size,$mb]=$(ratio "$package_bytes" "$gzip_bytes")
    row[bmem,$mb]=$build_peak
    row[rmem,$mb]=$read_peak
    row[movie,$mb]=$(awk -v b="$movie_bytes" 'BEGIN { printf "%.1f MB", b / 1e6 }')
    rm -rf "$dir"
done

# A line of the table: label, key, goal text, test (awk expression on x, empty: no goal).
line() {
    local label=$1 key=$2 goal=$3 test=$4 cells="" ok="" mb v
    for mb in $sizes; do
        v=${row[$key,$mb]}
        cells+=" $v |"
        if [ -n "$test" ] && [ "$v" != "n/a" ]; then
            if awk -v x="$v" "BEGIN { exit !($test) }"; then ok+="✓"; else ok+="✗"; fi
        fi
    done
    case $ok in
    "") ok="" ;;
    *✗*) ok="✗" ;;
    *) ok="✓" ;;
    esac
    echo "| $label |$cells $goal | $ok |"
}
header="| measure |" rule="|---|"
for mb in $sizes; do
    header+=" ${row[movie,$mb]} |"
    rule+="---|"
done
echo
echo "$header goal | met |"
echo "$rule---|---|"
line "build ÷ pigz -9, wall time" pigz "≤ 1.0" "x <= 1.0"
line "build ÷ gzip -9, wall time" gzip "" ""
line "package ÷ gzip -9 of the movie, bytes" size "≤ 1.005" "x <= 1.005"
line "--list ÷ gzip -d, wall time" list "≤ 1.2" "x <= 1.2"
line "--extract ÷ gzip -d to a file, wall time" extract "≤ 1.2" "x <= 1.2"
line "peak memory, build (MiB)" bmem "≤ 64" "x <= 64"
line "peak memory, read back (MiB)" rmem "≤ 64" "x <= 64"
cells=""
for mb in $sizes; do cells+=" |"; done
echo "| stub dist/installer.dat, bytes | $stub_bytes |${cells# |} ≤ 131072 | $([ "$stub_bytes" -le 131072 ] && echo ✓ || echo ✗) |"
echo
echo "The package is the installer without its stub; read back is the larger peak of --list and --extract."
echo "$(nproc) cores; $(date -u '+%Y-%m-%d %H:%M UTC')."
