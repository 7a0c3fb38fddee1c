#!/usr/bin/env bash
# Small files across OpenJPEG's options, and the small conformance streams for what it cannot write.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -r "$work"' EXIT
ppmpat -camo -randomseed 1 37 29 >"$work/colour.ppm" 2>/dev/null
ppmtopgm "$work/colour.ppm" | pnmdepth 4095 >"$work/deep.pgm"

count=0
while read -r picture suffix options; do
  # shellcheck disable=SC2086
  opj_compress -i "$work/$picture" -o "seed-$((count++)).$suffix" -n 3 $options >/dev/null
done <<'END'
colour.ppm jp2 -r 4
colour.ppm j2k -I -r 30,10,5 -p RPCL -c [16,16],[8,8] -SOP -EPH
colour.ppm jp2 -t 16,16 -TP R -d 3,5 -T 1,2 -p CPRL -r 3 -PLT
colour.ppm j2k -r 20,8 -POC T1=0,0,1,2,3,PCRL/T1=0,0,2,3,3,RLCP
deep.pgm j2k -M 63 -b 8,4 -r 8,2
deep.pgm jp2 -M 1 -I -ROI c=0,U=9 -s 2,1
END

[[ ! -d ${TKIT_CORPUS:-} ]] || find "$TKIT_CORPUS/jpeg2000" -name '*.j2k' -size -16k -exec cp {} . \;
