#!/usr/bin/env bash
# Checks the layout of every C++ file and runs clang-tidy over the library. An argument narrows clang-tidy to one
# folder, such as src/png.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh lint
cmake --preset release --log-level=WARNING
find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run -Werror
find "${1:-src}" -name '*.cpp' | xargs -P "$(nproc)" -n 1 clang-tidy -p build/release --quiet 2>&1 |
  { grep -v ' generated\.$' || true; }
