# A piece of a CCITT page, 200 x 24, as netpbm and libtiff code it, behind the target's four header bytes.
set -euo pipefail
piece() { jbgtopbm /usr/share/jbigkit-testdata/ccitt1.jbg | pamcut -left 400 -top 1000 -width 200 -height 24; }
header() { printf "\\x$1\\x00\\xc8\\x18"; }
# The one strip of a TIFF file follows its 8-byte header.
strip() { piece | pamtotiff -rowsperstrip 24 "$@" | tail -c +9; }

{ header 01; piece | pbmtog3 -nofixedwidth; } >mh
{ header 81; piece | pbmtog3 -nofixedwidth -reversebits; } >mh_lsb
{ header 15; strip -g3 -fill; } >mh_fill
{ header 04; strip -g3 -2d; } >mr
{ header 02; strip -g4; } >g4
{ header 82; strip -g4 -lsb2msb; } >g4_lsb
