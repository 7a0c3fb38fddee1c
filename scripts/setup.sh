#!/usr/bin/env bash
# Installs what is missing for the named purposes: build (always), test, lint.
# On Debian and its relatives it uses apt, as root or through sudo; elsewhere it names what is missing.
set -euo pipefail

# Each package comes with a program, or a header or file, by which another system shows that it has the same.
build=(g++:c++ cmake:cmake ninja-build:ninja default-jdk-headless:javac zlib1g-dev:zlib.h)
test=(
  clang:clang++ libclang-rt-dev:clang++ llvm:llvm-symbolizer pkg-config:pkg-config
  libgtest-dev:gtest/gtest.h libbenchmark-dev:benchmark/benchmark.h junit5:/usr/share/java/junit-jupiter-api.jar
  # The independent codecs that this library is checked and timed against
  libjpeg-dev:jpeglib.h libjpeg-turbo-progs:cjpeg libjpeg-tools:jpeg libavcodec-dev:libavcodec/avcodec.h
  libopenjp2-7-dev:opj_compress libopenjp2-tools:opj_compress libpng-dev:png.h pngcheck:pngcheck
  libtiff-dev:tiffio.h jbigkit-bin:jbgtopbm netpbm:pnmtopng libcharls-dev:charls/charls.h
  # Pictures
  libjxl-testdata:/usr/share/libjxl-testdata jbigkit-testdata:/usr/share/jbigkit-testdata
)
lint=(clang-format:clang-format clang-tidy:clang-tidy)

wanted=("${build[@]}")
for purpose in "$@"; do
  case $purpose in
    build) ;;
    test) wanted+=("${test[@]}") ;;
    lint) wanted+=("${lint[@]}") ;;
    *) echo "usage: $0 [build] [test] [lint]" >&2 && exit 2 ;;
  esac
done

has_apt() { command -v apt-get >/dev/null && command -v dpkg-query >/dev/null; }

is_present() {
  local package=${1%%:*} sign=${1#*:}
  # Any JDK will do, wherever it came from.
  if has_apt && [[ $sign != javac ]]; then
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]]
  elif [[ $sign == /* ]]; then
    [[ -e $sign ]]
  elif [[ $sign == *.h ]]; then
    echo "#include <$sign>" | c++ -E -x c++ - >/dev/null 2>&1
  else
    command -v "$sign" >/dev/null
  fi
}

missing=()
for entry in "${wanted[@]}"; do
  is_present "$entry" || missing+=("${entry%%:*}")
done
((${#missing[@]})) || exit 0

as_root=()
((EUID == 0)) || as_root=(sudo)
if ! has_apt || ! command -v "${as_root[0]:-apt-get}" >/dev/null; then
  echo "Please install these Debian packages, or your system's equivalents: ${missing[*]}" >&2
  exit 1
fi
echo "Installing ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -qq -y --no-install-recommends "${missing[@]}"
