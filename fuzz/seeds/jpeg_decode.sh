#!/usr/bin/env bash
# Small files of every kind, each followed by the two bytes that ask for the default settings.
set -euo pipefail
flower=/usr/share/libjxl-testdata/jxl/flower
work=$(mktemp -d)
trap 'rm -r "$work"' EXIT

for name in rgb.depth8.ppm rgb.depth12.ppm rgb.depth16.ppm g.depth8.pgm g.depth12.pgm g.depth5.pgm; do
  pamcut -left 200 -top 200 -width 21 -height 18 "$flower/flower_small.$name" >"$work/${name%.*}"
done
printf '0;\n1 2;\n' >"$work/scans"

seed() {
  { cat && printf '\0\6'; } >"$work/seed"
  mv "$work/seed" "$(md5sum <"$work/seed" | cut -c1-16)"
}

for sampling in 1x1 2x1 2x2 1x2 3x1 2x2,2x1,1x2; do
  for options in "" "-restart 2B" -progressive "-progressive -restart 1B" "-scans $work/scans"; do
    # shellcheck disable=SC2086
    cjpeg -optimize -sample $sampling $options "$work/rgb.depth8" | seed
  done
done
cjpeg -optimize "$work/g.depth8" | seed
cjpeg -progressive -quality 100 "$work/g.depth8" | seed

for picture in "$work"/*.depth*; do
  for options in "-q 80 -h" "-q 80 -h -s 1x1,2x1,2x1 -z 1" "-p -c" "-p -c -z 21" "-ls 0 -c" "-ls 1 -c -m 2" "-ls 2 -c -z 4"; do
    # shellcheck disable=SC2086
    if jpeg $options "$picture" "$work/out" >/dev/null 2>&1 && [[ -s $work/out ]]; then seed <"$work/out"; fi
    rm -f "$work/out"
  done
done

# No program at hand writes two or four components, so these frames of 9 x 9 pixels are put together here. Their
# tables know a few short codes, and any text will do for the coded data.
bytes() { printf '%b' "$(printf '\\x%s' "$@")"; }
table() { bytes ff c4 00 17 "$1" 00 03 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 02 03; }
adobe() { bytes ff ee 00 0e && printf Adobe && bytes 00 64 00 00 00 00 "$1"; }
for frame in "c0 08" "c1 0c" "c3 08" "f7 08"; do
  for kind in two plain 00 02; do
    {
      bytes ff d8 ff db 00 43 00 && printf '\10%.0s' {1..64}
      table 00 && table 10
      [[ $kind != 0? ]] || adobe $kind
      if [[ $kind == two ]]; then
        bytes ff "${frame% *}" 00 0e "${frame#* }" 00 09 00 09 02 01 11 00 02 11 00 ff da 00 0a 02 01 00 02 00
      else
        bytes ff "${frame% *}" 00 14 "${frame#* }" 00 09 00 09 04 01 11 00 02 11 00 03 11 00 04 11 00
        bytes ff da 00 0e 04 01 00 02 00 03 00 04 00
      fi
      bytes 01 01 00 && printf 'The quick brown fox jumps over the lazy dog' && bytes ff d9
    } | seed
  done
done

# Nor does one write these: every lossless predictor with a point transform, and JPEG-LS with preset parameters or
# a mapping table. The frames have one component of 9 x 9 pixels.
grey_frame() { bytes ff d8 ff "$1" 00 0b "$2" 00 09 00 09 01 01 11 00; }
grey_scan() { bytes ff da 00 08 01 01 "$@" && printf 'Pack my box with five dozen liquor jugs' && bytes ff d9; }
for depth in 02 08 10; do
  for predictor in 00 01 02 03 04 05 06 07; do
    { grey_frame c3 $depth && table 00 && grey_scan 00 $predictor 00 01; } | seed
  done
  { grey_frame f7 $depth && bytes ff f8 00 0d 01 00 02 00 01 00 02 00 02 01 00 && grey_scan 00 01 00 00; } | seed
  for width in 01 03 04; do
    {
      grey_frame f7 $depth && bytes ff f8 00 0d 01 00 03 00 00 00 00 00 00 00 03
      bytes ff f8 00 25 02 05 $width && printf '%s' {10..25} && grey_scan 05 00 00 00
    } | seed
  done
done
