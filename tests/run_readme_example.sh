#!/usr/bin/env bash
# run_readme_example.sh README BUILD_FOLDER: compiles and runs the README's Java example.
set -euo pipefail
readme=$1 build=$2

mkdir -p "$build/readme"
sed -n '/^```java$/,/^```$/{/^```/!p}' "$readme" >"$build/readme/Example.java"
java -Djava.library.path="$build" -cp "$build/tkit_vazu.jar" "$build/readme/Example.java"
