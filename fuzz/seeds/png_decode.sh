#!/usr/bin/env bash
set -euo pipefail

printf 'Title A ramp\n' >text.txt
for interlace in '' -interlace; do
  for maxval in 1 3 15 255 65535; do
    pgmramp -maxval=$maxval -diagonal 19 11 | pnmtopng -force $interlace -gamma=0.45 -ztxt=text.txt >"grey$maxval$interlace.png"
  done
  ppmpat -randomseed=1 -madras 16 16 >pattern.ppm
  pgmramp -lr 16 16 >alpha.pgm
  pnmtopng $interlace -hist -background=red -text=text.txt pattern.ppm >"palette$interlace.png"
  pnmtopng $interlace -force -alpha=alpha.pgm -size='1 2 1' -modtime='2001-02-03 04:05:06' pattern.ppm >"rgba$interlace.png"
done
rm text.txt pattern.ppm alpha.pgm

[[ ! -d ${TKIT_CORPUS:-}/png ]] || cp "$TKIT_CORPUS"/png/*.png .
