#!/usr/bin/env bash
# Checks the direction of includes and the layout of every C++ file, and runs clang-tidy over the library.
# An argument narrows clang-tidy to one folder, such as src/png.
set -euo pipefail
cd "$(dirname "$0")/.."

# Fails if a file in the folder includes a header of ours that the pattern does not allow.
may_include() {
  ! grep -rn '^#include "' "src/$1" | grep -vE "#include \"($2)"
}
may_include imaging 'imaging/'
may_include fax 'fax/'
for codec in jpeg jp2k png; do may_include $codec "$codec/|imaging/imaging.h"; done
may_include jp2k/engine 'jp2k/engine/|jp2k/[a-z0-9_]+.h|imaging/imaging.h'
may_include jni 'jni/|imaging/imaging.h|jpeg/jpeg.h|jp2k/jp2k.h|png/png.h|fax/fax.h'

scripts/setup.sh lint
cmake --preset release --log-level=WARNING
# clang-format 14 (Debian 12) and 19 (Debian 13) both accept this layout. They disagree on a bare loop body after
# an attribute, a short lambda among arguments and a spelled-out pointer-to-member type, so the code avoids those.
find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run -Werror
find "${1:-src}" -name '*.cpp' | xargs -P "$(nproc)" -n 1 clang-tidy -p build/release --quiet 2>&1 |
  { grep -v ' generated\.$' || true; }
