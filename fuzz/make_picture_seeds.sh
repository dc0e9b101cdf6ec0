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
# Files that claim more than they hold or hold more than their picture, each
# a small copy of one that cost gigabytes or minutes. The noise picture's scan
# ends, at its end marker, a quarter of the way through the blocks it claims.
convert -size 16x16 xc: +noise Random -quality 100 "$pic/scan-ends-early.jpg"
python3 - "$pic" <<'PY'
import os, struct, sys, zlib
pic = sys.argv[1]
def read(name): return open(os.path.join(pic, name), "rb").read()
def write(name, data): open(os.path.join(pic, name), "wb").write(data)
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
def patch_jpeg_size(data, w, h):
    at = data.index(b"\xff\xc0")
    return data[:at + 5] + struct.pack(">HH", h, w) + data[at + 9:]
write("scan-ends-early.jpg", patch_jpeg_size(read("scan-ends-early.jpg"), 32, 32))
write("claims-8192-in-a-tiny-scan.jpg", patch_jpeg_size(read("baseline.jpg"), 8192, 8192))
gif = b"GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xff\xff\xff,\0\0\0\0" + struct.pack("<HH", 17993, 14750)
write("claims-17993x14750-in-69-bytes.gif", gif + b"\0\x02\x24" + b"\x5a" * 36 + b"\0;")
png = read("rgba.png")
ihdr = struct.pack(">IIBBBBB", 8192, 8192, 8, 6, 0, 0, 0)
write("claims-8192-without-its-data.png", png[:8] + chunk(b"IHDR", ihdr) + png[33:])
comment = chunk(b"zTXt", b"Comment\0\0" + zlib.compress(b"\0" * (12 << 20), 9))
write("comments-past-the-bound.png", png[:33] + comment * 2 + png[33:])
plain = read("plain.gif")
frame = plain[plain.index(b"!\xf9"):-1]
write("many-frames.gif", plain[:-1] + frame * 200 + b";")
# An enhanced metafile of a header and its end only, framed 16000 x 16000 pixels.
header = struct.pack("<II4i4iIIIIHHIII2i2i", 1, 88, 0, 0, 15999, 15999, 0, 0, 1600000, 1600000,
                     0x464D4520, 0x10000, 108, 2, 1, 0, 0, 0, 0, 1000, 1000, 1000, 1000)
write("16000-in-108-bytes.emf", header + struct.pack("<5I", 14, 20, 0, 16, 20))
PY
