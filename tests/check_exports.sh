#!/usr/bin/env bash
# check_exports.sh LIBRARY JAR: the library exports the 113 native methods that the jar declares and nothing else,
# and needs only the C and C++ runtimes and zlib.
set -euo pipefail
library=$1 jar=$2

# By the JNI naming rule: an underscore becomes _1, then a dot becomes an underscore.
declared=$(jar tf "$jar" | sed -n 's/\.class$//p' | xargs javap -private -cp "$jar" |
  awk '{ for (i = 1; i < NF; i++) if ($i == "class") class = $(i + 1) }
       / native / { sub(/\(.*/, ""); print class "." $NF }' |
  sed 's/_/_1/g; s/\./_/g; s/^/Java_/' | sort)
exported=$(nm --dynamic --defined-only --format=just-symbols "$library" | sort)
diff --label declared --label exported --unified=0 <(echo "$declared") <(echo "$exported")
count=$(wc -l <<<"$exported")
echo "$count native methods"
((count == 113))

if readelf --dynamic "$library" | grep NEEDED | grep -vE '\[(libc|libm|libstdc\+\+|libgcc_s|libz|ld-linux.*)\.so'; then
  exit 1
fi
