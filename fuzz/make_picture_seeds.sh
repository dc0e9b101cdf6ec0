#!/usr/bin/env bash
# Writes the seed corpora of the picture fuzz targets: a few tiny valid files
# of each format (ImageMagick) and the hostile files we were sent, which stay
# as reproducers. Run from anywhere; it replaces the files it names only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pic=$root/fuzz/corpus/picture
bmp=$root/fuzz/corpus/bmp
mkdir -p "$pic" "$bmp"

draw=(-size 4x3 xc:red -fill blue -draw "point 1,1" -fill lime -draw "point 3,2")
im() { convert "${draw[@]}" -strip "$@"; }

im -define png:color-type=6 png32:"$pic/rgba.png"
im -interlace PNG -type palette png8:"$pic/palette-interlaced.png"
im -colorspace gray -depth 16 png:"$pic/grey16.png"
im -quality 90 "$pic/baseline.jpg"
im -quality 90 -interlace JPEG "$pic/progressive.jpg"
im -colorspace CMYK -quality 90 "$pic/cmyk.jpg"
im "$pic/plain.gif"
im -interlace GIF "$pic/interlaced.gif"
im -transparent red "$pic/transparent.gif"
im -depth 8 -compress none "$pic/plain.tif"
im -compress lzw "$pic/lzw.tif"
im -define icon:auto-resize=16 "$pic/icon.ico"
im bmp3:"$bmp/rgb24.bmp"
im -type palette -compress RLE bmp3:"$bmp/rle8.bmp"
im -define bmp:format=bmp4 -alpha on bmp:"$bmp/bitfields32.bmp"

# Reproducers. A 16384 x 16384 run-length bitmap whose data is its end marker.
base64 -d >"$bmp/rle8-16384-in-60-bytes.bmp" <<<'Qk08AAAAAAAAADoAAAAoAAAAAEAAAABAAAABAAgAAQAAAAIAAAAAAAAAAAAAAAEAAAAAAAAAAAD/AAAB'
# Nine bytes that made an older JPEG decoder write past its Huffman table.
printf '\xff\xd8\xff\xc4\x01\xa2\x01\x05\xff' >"$pic/huffman-9-bytes.jpg"
# A PNG header claiming 60000 x 60000, with no pixel data.
python3 - "$pic/claims-60000.png" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
ihdr = struct.pack(">IIBBBBB", 60000, 60000, 8, 2, 0, 0, 0)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IEND", b""))
PY
# A JPEG that ends inside its scan.
head -c "$(($(stat -c %s "$pic/baseline.jpg") - 40))" "$pic/baseline.jpg" >"$pic/truncated.jpg"
# A GIF of 0 x 0 pixels.
printf 'GIF89a\0\0\0\0\x80\0\0\0\0\0\xff\xff\xff,\0\0\0\0\0\0\0\0\0\x02\x01\x2c\0;' >"$pic/empty-0x0.gif"
cp "$bmp/rle8-16384-in-60-bytes.bmp" "$pic/"
# An empty file: the GIF and TIFF readers once copied from its null data.
: >"$pic/empty"
