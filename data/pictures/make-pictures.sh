#!/usr/bin/env bash
# Draws the program's icons and pictures with ImageMagick primitives, all from one emblem: a dark rounded square
# holding four coloured tiles, with a white "play" mark for the maker and a white "install" arrow for the installer.
#
#   make-pictures.sh OUTDIR
#
# Writes Tessary.ico and installer.ico (16, 24, 32, 48 and 64 pixels, 32-bit with alpha: the small and large icons
# at 100, 150 and 200 %), side.bmp (160 x 300, the installer wizard's side picture) and about.bmp (64 x 64 on the key
# colour FF00FF, which the About box draws transparent). In the icons 16 and 32 are bitmaps, which every Windows
# reads; the others only Vista and later ask for, and take as PNG at a quarter of the bytes (squeezed further by
# zopflipng, which keeps them 32-bit). The bitmaps are uncompressed BMP, the form LoadImage reads: about.bmp 24-bit,
# side.bmp in 128 colours (its gradient and tiles need no more; each colour more costs the installer bytes).
# side.zbmp is side.bmp as the installer stores it, a twelfth of the size: the file's size (4 bytes, least
# significant first), then the file as one zlib stream.
set -euo pipefail

out=${1:?usage: make-pictures.sh OUTDIR}
convert=${CONVERT:-convert}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Palette shared by every picture.
navy='#22305C'
tiles=('#3FA7D6' '#59CD90' '#FAC05E' '#EE6352')

# The emblem on a transparent 256-pixel canvas; $1 = play | install.
emblem() {
    local mark=$1 file=$2
    local draw=(-fill "$navy" -draw 'roundrectangle 12,12 243,243 44,44')
    local i=0
    for y in 44 132; do
        for x in 44 132; do
            draw+=(-fill "${tiles[$i]}" -draw "roundrectangle $x,$y $((x + 79)),$((y + 79)) 14,14")
            i=$((i + 1))
        done
    done
    case $mark in
    play) draw+=(-fill '#00000055' -draw 'polygon 108,80 192,134 108,188'
        -fill white -draw 'polygon 100,72 184,126 100,180') ;;
    install) draw+=(-fill '#00000055' -draw 'polygon 112,56 160,56 160,124 196,124 136,192 76,124 112,124'
        -fill white -draw 'polygon 104,48 152,48 152,116 188,116 128,184 68,116 104,116'
        -fill white -draw 'roundrectangle 68,196 188,214 6,6') ;;
    esac
    "$convert" -size 256x256 xc:none "${draw[@]}" "$file"
}

emblem play "$work/maker.png"
emblem install "$work/installer.png"

# Little-endian 16 and 32-bit numbers, as bytes on standard output.
le16() { printf "$(printf '\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16)); }

# Recompresses a 32-bit PNG in place with zopflipng (the pixels stay as they are; colours under full transparency
# may change). Kept only while it is still 8-bit RGBA, the form the icons are drawn in.
squeeze_png() {
    "${ZOPFLIPNG:-zopflipng}" -y -m --lossy_transparent --filters=0me "$1" "$1.z" >/dev/null
    if [ "$(od -An -tx1 -j24 -N2 "$1.z" | tr -d ' ')" = 0806 ]; then
        mv "$1.z" "$1"
    else
        rm -f "$1.z"
    fi
}

# Icons: each size resampled from the large drawing, then gathered into one file: the directory (6 bytes, then 16 for
# each image) and the images, a bitmap as ImageMagick writes it in a one-image icon, past that file's 22-byte head.
bitmap_sizes=' 16 32 '
for name in maker installer; do
    images=()
    for s in 16 24 32 48 64; do
        "$convert" "$work/$name.png" -filter Lanczos -resize ${s}x${s} -channel A -level 3%,100% +channel -define png:color-type=6 "$work/$name-$s.png"
        if [[ $bitmap_sizes == *" $s "* ]]; then
            "$convert" "$work/$name-$s.png" "ICO:$work/$name-$s.ico"
            tail -c +23 "$work/$name-$s.ico" >"$work/$name-$s.img"
        else
            "$convert" "$work/$name-$s.png" -strip -define png:compression-level=9 "PNG32:$work/$name-$s.img"
            squeeze_png "$work/$name-$s.img"
        fi
        images+=("$s:$work/$name-$s.img")
    done
    target=$([ $name = maker ] && echo Tessary.ico || echo installer.ico)
    {
        le16 0; le16 1; le16 ${#images[@]}
        offset=$((6 + 16 * ${#images[@]}))
        for image in "${images[@]}"; do
            s=${image%%:*} bytes=$(stat -c %s "${image#*:}")
            printf "$(printf '\\x%02x' $((s & 255)) $((s & 255)))"; le16 0; le16 1; le16 32; le32 $bytes; le32 $offset
            offset=$((offset + bytes))
        done
        for image in "${images[@]}"; do cat "${image#*:}"; done
    } >"$out/$target"
done

# About picture: the maker's emblem with hard edges (a blended edge would show the key colour as a fringe).
"$convert" "$work/maker.png" -resize 64x64 -channel A -threshold 50% +channel \
    -background '#FF00FF' -flatten -alpha off -type TrueColor "BMP3:$out/about.bmp"

# Side picture: a deep gradient strewn with faint tiles, the installer's emblem near the top.
side=(-fill none)
for row in $(seq 0 11); do
    for col in $(seq 0 6); do
        x=$((col * 26 - (row % 2) * 13)) y=$((120 + row * 16))
        c=${tiles[$(((row * 3 + col) % 4))]}
        alpha=$(printf '%02X' $((24 + (row * 9) % 48)))
        side+=(-fill "$c$alpha" -draw "roundrectangle $x,$y $((x + 20)),$((y + 12)) 3,3")
    done
done
"$convert" -size 160x300 gradient:'#1A2547'-'#2C5C8A' "${side[@]}" \
    \( "$work/installer.png" -resize 96x96 \) -geometry +32+24 -composite \
    -alpha off +dither -colors 128 -type Palette -compress none "BMP3:$out/side.bmp"

size=$(stat -c %s "$out/side.bmp")
{
    printf "$(printf '\\x%02x' $((size & 255)) $((size >> 8 & 255)) $((size >> 16 & 255)) $((size >> 24 & 255)))"
    "${PIGZ_COMMAND:-pigz}" -z -11 -c "$out/side.bmp"
} >"$out/side.zbmp"
