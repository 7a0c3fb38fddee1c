#!/usr/bin/env bash
# Runs the fuzz targets side by side under ASan and UBSan: scripts/fuzz.sh [seconds [target...]]
# Inputs, logs and findings stay in build/fuzz/runs/<target>. Once a finding is mended, move it, under a name that
# says what it showed, to fuzz/regressions/<target>, where the tests replay it.
set -euo pipefail
[[ ! -d ${TKIT_CORPUS:-} ]] || TKIT_CORPUS=$(realpath "$TKIT_CORPUS")
cd "$(dirname "$0")/.."

seconds=${1:-1200}
targets=("${@:2}")
((${#targets[@]})) || mapfile -t targets < <(basename -a -s _fuzzer.cpp fuzz/*_fuzzer.cpp)

scripts/setup.sh test
cmake --preset fuzz --log-level=WARNING
cmake --build build/fuzz --target "${targets[@]/%/_fuzzer}"

fuzz() {
  local run=$PWD/build/fuzz/runs/$1 seeds=$PWD/fuzz/seeds/$1.sh
  mkdir -p "$run/inputs"
  [[ ! -f $seeds ]] || (cd "$run/inputs" && bash "$seeds")
  [[ ! -d fuzz/regressions/$1 ]] || cp "fuzz/regressions/$1"/* "$run/inputs"
  if "build/fuzz/fuzz/$1_fuzzer" -max_total_time="$seconds" -timeout=20 -max_len=16384 -artifact_prefix="$run/" \
    "$run/inputs" >"$run/log" 2>&1; then
    echo "$1: $(tail -n 1 "$run/log"), no finding"
  else
    echo "$1: FOUND SOMETHING, see $run/log"
    return 1
  fi
}

runs=()
for target in "${targets[@]}"; do
  fuzz "$target" &
  runs+=($!)
done
status=0
for run in "${runs[@]}"; do wait "$run" || status=1; done
exit $status
