#!/usr/bin/env bash
# Draws the pattern library's pictures with ImageMagick, deterministically.
#   make_picture.sh pattern N THUMB.png PREVIEW.png   (N = 1..20)
#   make_picture.sh strip STRIP.png
# A pattern is a two-colour mix whose weight per pixel is an -fx expression;
# the thumbnail is the preview's centre square, scaled down, so both match.
set -euo pipefail

# Metadata with times or tool versions would make every build differ.
png_out=(-depth 8 -strip -define png:exclude-chunks=date,time,tIME)

patterns=(
  '#2b1055 #7597de (i+j)%40<20'
  '#1d3557 #a8dadc hypot(i-w/2,j-h/2)%30<15'
  '#3d0c02 #e07a5f (floor(i/32)+floor(j/32))%2'
  '#0b3d2e #81b29a hypot(i%32-16,j%32-16)<8'
  '#4a1942 #f2a7c3 (j+10*sin(i/20)+20)%40<20'
  '#102542 #f87060 hypot(i-w/2,j-h/2)/200'
  '#22223b #c9ada7 (abs(i%40-20)+abs(j%40-20))<14'
  '#003049 #fcbf49 (i%24<3)||(j%24<3)'
  '#264653 #2a9d8f 0.5+0.5*sin(hypot(i,j)/6)*sin(hypot(i-w,j)/6)'
  '#5f0f40 #fb8b24 (j+abs(i%40-20))%30<15'
  '#0f4c5c #e36414 sin(i/7)*sin(i/23)>0'
  '#1b263b #778da9 hypot(i-w*0.2,j-h*0.8)%24<12'
  '#283618 #dda15e (abs(i%40-20)<4&&abs(j%40-20)<12)||(abs(j%40-20)<4&&abs(i%40-20)<12)'
  '#3c096c #c77dff floor((atan2(j-h/2,i-w/2)+pi)*12/pi)%2'
  '#03045e #48cae4 max(abs(i-w/2),abs(j-h/2))%24<12'
  '#6a040f #ffba08 0.6*j/h+0.4*(i%20<10)'
  '#14213d #fca311 hypot(i%40-20,j%20)<18'
  '#2d6a4f #b7e4c7 i%40<j%40'
  '#370617 #f48c06 0.5+0.25*sin(i/17)+0.25*cos(j/13+i/29)'
  '#001219 #94d2bd (floor(i/16)+floor(j/16))%2?(i%16<8):(j%16<8)'
)

case "${1:-}" in
  pattern)
    [[ $# -eq 4 ]] || { echo "usage: $0 pattern N THUMB PREVIEW" >&2; exit 64; }
    n=$2
    if ! [[ $n =~ ^[0-9]+$ ]] || ((n < 1 || n > ${#patterns[@]})); then
      echo "$0: no pattern $n" >&2
      exit 64
    fi
    read -r dark light expr <<<"${patterns[n - 1]}"
    convert -size 320x240 "xc:$dark" "xc:$light" \
      \( -size 320x240 xc:black -colorspace gray -fx "$expr" \) -composite \
      "${png_out[@]}" "PNG24:$4"
    convert "$4" -gravity center -crop 240x240+0+0 +repage -resize 96x96 \
      "${png_out[@]}" "PNG24:$3"
    ;;
  strip)
    [[ $# -eq 2 ]] || { echo "usage: $0 strip STRIP" >&2; exit 64; }
    # Twenty hues with a thin dark seam between them.
    convert -size 502x52 xc:red -colorspace HSL \
      -channel R -fx 'floor(i*20/w)/20' -channel G -fx 0.65 \
      -channel B -fx '(i%25.1<1.5)?0.15:0.5' +channel \
      -set colorspace HSL -colorspace sRGB "${png_out[@]}" "PNG24:$2"
    ;;
  *)
    echo "usage: $0 pattern N THUMB PREVIEW | strip STRIP" >&2
    exit 64
    ;;
esac
