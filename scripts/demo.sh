#!/usr/bin/env bash
# Builds the library and takes one picture through every format and back, in a real VM.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build
cmake --preset release --log-level=WARNING
cmake --build --preset release
java -Djava.library.path=build/release -cp build/release/tkit_vazu.jar:build/release/examples.jar examples.Demo
