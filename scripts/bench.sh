#!/usr/bin/env bash
# Times this library against a peer for each format, on the same bytes in the same run, and prints one table.
# An argument selects jobs by a regular expression. TKIT_BENCH_QUICK=1 leaves out the fourfold pictures.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh test >&2
cmake --preset check --log-level=WARNING >&2
cmake --build --preset check --target tkit_bench >&2
build/check/tkit_bench --benchmark_filter="${1:-.}"
