#!/usr/bin/env bash
# Measures the command-line builder against the standard tools on Flash videos of about 10, 60 and 200 MB, in one
# run on this machine, and prints one table of ratios with the goals beside them. A measurement, not a test: it
# always ends with exit code 0 when it could measure.
#
#   scripts/bench.sh NATIVE_BUILD DIST [WORK]
#
# NATIVE_BUILD holds tessary-build, tessary-make-project and inflate-bench, DIST the stub (installer.dat), the
# player files and live/. The videos are made with ffmpeg once and kept in WORK (default NATIVE_BUILD/bench).
# BENCH_SIZES lists the sizes in MB (default "10 60 200"); BENCH_ROUNDS how many rounds run (default 5). Each round
# runs every command once, one after the other, so that a neighbour's load falls on all of them alike; a figure is
# the median of its rounds. The load average is printed beside the figures: on a busy machine the ratios between
# threads say less.
set -euo pipefail
[ $# -ge 2 ] || { echo "Usage: $0 NATIVE_BUILD DIST [WORK]" >&2; exit 2; }
repo=$(realpath "$(dirname "$0")/..")
native=$(realpath "$1")
dist=$(realpath "$2")
work=$(realpath -m "${3:-$native/bench}")
sizes=${BENCH_SIZES:-10 60 200}
rounds=${BENCH_ROUNDS:-5}
builder=$native/tools/builder/tessary-build
maker=$native/tools/project/tessary-make-project
stub=$dist/installer.dat
for f in "$builder" "$maker" "$stub" "$dist/FLVPlayer.swf" "$dist/swfobject.js"; do
    [ -e "$f" ] || { echo "bench: $f is missing; build it first (make dist)" >&2; exit 1; }
done
for tool in ffmpeg pigz gzip makensis /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/deps.sh bench)" >&2; exit 1; }
done
mkdir -p "$work"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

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

# Runs a command once and adds its wall time (seconds) and peak resident size (MiB) to the samples of name.
declare -A walls peaks
measure() {
    local name=$1 start end kb
    shift
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$scratch/mem" "$@" >/dev/null 2>"$scratch/err" ||
        { echo "bench: failed: $*" >&2; cat "$scratch/err" >&2; exit 1; }
    end=$(date +%s%N)
    kb=$(tail -1 "$scratch/mem")
    walls[$name]+=" $(awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }')"
    peaks[$name]+=" $(awk -v kb="$kb" 'BEGIN { printf "%.1f", kb / 1024 }')"
}
median() { tr ' ' '\n' <<<"$*" | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest() { tr ' ' '\n' <<<"$*" | grep . | sort -g | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
size_of() { stat -L -c %s "$1"; }

project() { # dir movie -> dir/bench.qvtx
    sed -e "s|^GUID=.*|GUID={6A1F3B2C-4D5E-4F60-8172-93A4B5C6D7E8}|" -e "s|^Flash0=.*|Flash0=$2|" \
        -e "s|^FileTitle=.*|FileTitle=Bench|" -e "s|^OutputFile=.*|OutputFile=bench.exe|" \
        "$repo/tools/project/blankProject.ini" >"$1/bench.ini"
    "$maker" "$1/bench.qvtx" "$1/bench.ini"
}

declare -A row
stub_bytes=$(size_of "$stub")
for mb in $sizes; do
    movie=$(video "$mb")
    movie_bytes=$(size_of "$movie")
    dir=$scratch/$mb
    mkdir -p "$dir"
    project "$dir" "$movie"
    walls=() peaks=()
    for ((round = 1; round <= rounds; round++)); do
        echo "bench: $mb MB ($movie_bytes bytes), round $round of $rounds" >&2
        # Without the live wallpaper's player files: they are the same in every installer, and the figures are
        # about what is done with the movie.
        # Each to the same path (the project inside names its installer), each checked against the first.
        for threads in 1 2 0; do # 0: the default, one per processor
            measure "build$threads" "$builder" "$dir/bench.qvtx" -o "$dir/bench.exe" --stub "$stub" --data "$dist" \
                --no-live $([ $threads = 0 ] || echo --threads $threads)
            if [ "$round$threads" = 11 ]; then
                cp "$dir/bench.exe" "$dir/first.exe"
            fi
            cmp -s "$dir/bench.exe" "$dir/first.exe" ||
                { echo "bench: the installer depends on the number of threads" >&2; exit 1; }
        done
        measure pigzU sh -c 'pigz -9 -U -c "$1" >"$2"' sh "$movie" "$dir/movie.rle.gz"
        measure pigz sh -c 'pigz -9 -c "$1" >"$2"' sh "$movie" "$dir/movie.pigz.gz"
        if [ "$round" = 1 ]; then
            # Only its bytes count: gzip -9 is the reference for size and the writer of what gzip -d reads.
            gzip -9 -c "$movie" >"$dir/movie.gz"
        fi
        measure gunzip_null sh -c 'gzip -d -c "$1" >/dev/null' sh "$dir/movie.gz"
        measure gunzip_file sh -c 'gzip -d -c "$1" >"$2"' sh "$dir/movie.gz" "$dir/movie.back"
        measure list "$builder" --list "$dir/bench.exe"
        measure extract "$builder" --extract "$dir/bench.exe" "$dir/out"
        rm -rf "$dir/out" "$dir/movie.back"
    done
    for name in "${!walls[@]}"; do
        declare "w_$name=$(median "${walls[$name]}")"
    done
    row[pigzU,$mb]=$(ratio "$w_build0" "$w_pigzU")
    row[pigz,$mb]=$(ratio "$w_build0" "$w_pigz")
    row[threads,$mb]=$(ratio "$w_build1" "$w_build2")
    row[size,$mb]=$(ratio $(($(size_of "$dir/bench.exe") - stub_bytes)) "$(size_of "$dir/movie.gz")")
    row[list,$mb]=$(ratio "$w_list" "$w_gunzip_null")
    row[extract,$mb]=$(ratio "$w_extract" "$w_gunzip_file")
    row[bmem,$mb]=$(largest "${peaks[build0]}" "${peaks[build1]}" "${peaks[build2]}")
    row[rmem,$mb]=$(largest "${peaks[list]}" "${peaks[extract]}")
    row[wall,$mb]=$(printf '%.2f / %.2f s' "$w_build0" "$w_pigzU")
    row[movie,$mb]=$(awk -v b="$movie_bytes" 'BEGIN { printf "%.1f MB", b / 1e6 }')
    rm -rf "$dir"
done

# The live wallpaper's player files: what they add to an installer. An empty installer: a one-byte movie without
# the live files, beside NSIS's empty installer with zlib.
dir=$scratch/small
mkdir -p "$dir"
printf 'F' >"$dir/one.swf"
project "$dir" "$dir/one.swf"
"$builder" "$dir/bench.qvtx" -o "$dir/empty.exe" --stub "$stub" --data "$dist" --no-live >/dev/null
empty_bytes=$(size_of "$dir/empty.exe")
live_bytes=n/a
if [ -f "$dist/live/files.txt" ]; then
    "$builder" "$dir/bench.qvtx" -o "$dir/live.exe" --stub "$stub" --data "$dist" >/dev/null
    live_bytes=$(($(size_of "$dir/live.exe") - empty_bytes))
fi
printf 'SetCompressor zlib\nOutFile "%s"\nSection\nSectionEnd\n' "$dir/nsis.exe" >"$dir/empty.nsi"
makensis -V1 "$dir/empty.nsi" >/dev/null
nsis_bytes=$(size_of "$dir/nsis.exe")

# The stub's inflater against zlib's on a video entry and a text entry, built with the stub's flags.
inflate_video=n/a inflate_text=n/a
if [ -x "$native/tools/bench/inflate-bench" ]; then
    cat "$repo"/core/*.cpp "$repo"/core/*.h >"$scratch/text.txt"
    read -r inflate_video inflate_text < <("$native/tools/bench/inflate-bench" "$(video "${sizes%% *}")" \
        "$scratch/text.txt" "$rounds")
fi
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# A line of the table: label, key, goal text, test (awk expression on x, the figure, and mb; empty: no goal).
line() {
    local label=$1 key=$2 goal=$3 test=$4 cells="" ok="" mb v
    for mb in $sizes; do
        v=${row[$key,$mb]}
        cells+=" $v |"
        if [ -n "$test" ] && [ "$v" != "n/a" ]; then
            if awk -v x="$v" -v mb="$mb" "BEGIN { exit !($test) }"; then ok+="✓"; else ok+="✗"; fi
        fi
    done
    verdict "$ok"
    echo "| $label |$cells $goal | $ok |"
}
verdict() {
    case $1 in
    "") ok="" ;;
    *✗*) ok="✗" ;;
    *) ok="✓" ;;
    esac
}
# A line with one figure: label, figure, goal text, test (awk expression on x; empty: no goal).
single() {
    local label=$1 v=$2 goal=$3 test=$4 cells="" ok="" mb first=yes
    for mb in $sizes; do
        [ $first = yes ] && first=no || cells+=" |"
    done
    if [ -n "$test" ] && [ "$v" != "n/a" ]; then
        if awk -v x="$v" "BEGIN { exit !($test) }"; then ok="✓"; else ok="✗"; fi
    fi
    echo "| $label | $v |$cells $goal | $ok |"
}
header="| measure |" rule="|---|"
for mb in $sizes; do
    header+=" ${row[movie,$mb]} |"
    rule+="---|"
done
echo
echo "$header goal | met |"
echo "$rule---|---|"
line "build ÷ pigz -9 -U, wall time" pigzU "≤ 1.0" "x <= 1.0"
line "build ÷ pigz -9, wall time" pigz "" ""
line "build and pigz -9 -U, wall time" wall "" ""
line "1 thread ÷ 2 threads, wall time" threads "≥ 1.6 at 60 and 200 MB" "mb < 50 || x >= 1.6"
line "package ÷ gzip -9 of the movie, bytes" size "≤ 1.005" "x <= 1.005"
line "--list ÷ gzip -d, wall time" list "≤ 1.2" "x <= 1.2"
line "--extract ÷ gzip -d to a file, wall time" extract "≤ 1.2" "x <= 1.2"
line "peak memory, build (MiB)" bmem "≤ 32" "x <= 32"
line "peak memory, read back (MiB)" rmem "≤ 64" "x <= 64"
single "inflate ÷ zlib at the stub's flags, video entry" "$inflate_video" "≤ 1.05" "x <= 1.05"
single "inflate ÷ zlib at the stub's flags, text entry" "$inflate_text" "" ""
single "live player files in an installer, bytes" "$live_bytes" "≤ 3600000" "x <= 3600000"
single "empty installer, bytes (NSIS with zlib: $nsis_bytes)" "$empty_bytes" "" ""
single "stub dist/installer.dat, bytes" "$stub_bytes" "≤ 131072" "x <= 131072"
echo
echo "Figures are medians of $rounds alternating rounds; build is tessary-build on every core, without the live files."
echo "The package is the installer without its stub; read back is the larger peak of --list and --extract."
echo "$(nproc) cores; load average $load_before before, $load_after after; $(date -u '+%Y-%m-%d %H:%M UTC')."
