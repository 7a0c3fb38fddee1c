#!/usr/bin/env bash
# Runs every test: native and Java in the release build, native under ASan and UBSan, the handle table under TSan.
# TKIT_CORPUS names the folder of conformance files; without it the tests that read them are listed as skipped.
set -euo pipefail
if [[ -d ${TKIT_CORPUS:-} ]]; then
  TKIT_CORPUS=$(realpath "$TKIT_CORPUS")
else
  echo "TKIT_CORPUS names no folder, so the conformance tests will be skipped. It is to name a folder that holds"
  echo "the published conformance files in jpeg2000/ (ITU-T T.803), jpeg-ls/ (ITU-T T.87) and png/ (PngSuite);"
  echo "CONTRIBUTING.md lists the files that the tests read."
fi
cd "$(dirname "$0")/.."

scripts/setup.sh test
for preset in check sanitize threads; do
  cmake --preset $preset --log-level=WARNING
  cmake --build --preset $preset
  ctest --preset $preset --parallel "$(nproc)"
done
