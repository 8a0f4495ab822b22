#!/usr/bin/env bash
# What the build and the tests need, from Debian's archive.
#
#   scripts/deps.sh                  installs what is missing of the groups
#                                    build, clang, test and fuzz: everything
#                                    that `make`, `make clang` and `make test`
#                                    use (it builds the fuzz targets too)
#   scripts/deps.sh fuzz             installs what is missing of build and fuzz
#   scripts/deps.sh --check GROUP... installs nothing: when something of those
#                                    groups is missing, prints one line naming
#                                    it and exits 1
#
# On a machine that has it all, it does nothing. The groups:
#   build  CMake, a C++17 compiler, make, GoogleTest, Python 3, ISA-L (the
#          gzip inflater of the sequence readers), HTSlib (indexed and bgzip
#          genome FASTA)
#   clang  clang++, for the warnings-as-errors build of `make clang`
#   test   man (the tests render the manual pages), Chromium and Biopython
#          (the output checks open the HTML page and the logos in headless
#          Chromium and read the MEME file back with Biopython), bgzip and
#          samtools (they make the genome test fixtures), Snakemake (the
#          workflow of many samples runs on the bundled example)
#   fuzz   clang++ and libFuzzer's runtime, for `make fuzz` and the fuzz
#          targets' build in `make test`
set -euo pipefail

has() { command -v "$1" >/dev/null 2>&1; }

# The output checks take the browser named by TOLVEX_CHROMIUM, else chromium
# or chromium-browser on PATH.
has_chromium() {
  if [ -n "${TOLVEX_CHROMIUM:-}" ]; then
    has "$TOLVEX_CHROMIUM" || [ -x "$TOLVEX_CHROMIUM" ]
  else
    has chromium || has chromium-browser
  fi
}

# Debian's python3-biopython belongs to Debian's interpreter; the output
# checks use it when the python3 on PATH lacks Biopython.
has_biopython() {
  local py
  for py in python3 /usr/bin/python3; do
    has "$py" && "$py" -c 'from Bio import motifs' >/dev/null 2>&1 && return 0
  done
  return 1
}

has_fuzzer_runtime() {
  has clang++ &&
    ls "$(clang++ -print-resource-dir 2>/dev/null)"/lib/linux/libclang_rt.fuzzer-*.a >/dev/null 2>&1
}

missing=()
need() {  # PACKAGE TEST...: PACKAGE is missing unless TEST succeeds
  local pkg=$1
  shift
  "$@" || missing+=("$pkg")
}

check_group() {
  case $1 in
    build)
      need cmake has cmake
      need g++ has g++
      need make has make
      need libgtest-dev test -f /usr/include/gtest/gtest.h
      need python3 has python3
      need libisal-dev test -f /usr/include/isa-l/igzip_lib.h
      need libhts-dev test -f /usr/include/htslib/faidx.h
      ;;
    clang)
      need clang has clang++
      ;;
    test)
      need man-db has man
      need chromium has_chromium
      need python3-biopython has_biopython
      need tabix has bgzip
      need samtools has samtools
      need snakemake has snakemake
      ;;
    fuzz)
      need clang has clang++
      need libclang-rt-dev has_fuzzer_runtime
      ;;
    *)
      echo "deps.sh: unknown group '$1' (build, clang, test, fuzz)" >&2
      exit 2
      ;;
  esac
}

# Fills `missing` with the packages of the groups, each named once.
check_groups() {
  missing=()
  local g
  for g in "$@"; do check_group "$g"; done
  if [ ${#missing[@]} -gt 0 ]; then
    mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')
  fi
}

if [ "${1:-}" = --check ]; then
  shift
  [ $# -gt 0 ] || set -- build
  check_groups "$@"
  if [ ${#missing[@]} -gt 0 ]; then
    list=$(printf '%s, ' "${missing[@]}")
    echo "Missing ${list%, } (Debian packages): run 'make deps' to install them." >&2
    exit 1
  fi
  exit 0
fi

case ${1:-} in
  "") groups=(build clang test fuzz) ;;
  fuzz) groups=(build fuzz) ;;
  *)
    echo "usage: scripts/deps.sh [fuzz] | scripts/deps.sh --check GROUP..." >&2
    exit 2
    ;;
esac
check_groups "${groups[@]}"
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  # What is still missing (a browser package that installs no chromium
  # command, say) is named here rather than by a failing build later.
  check_groups "${groups[@]}"
  if [ ${#missing[@]} -gt 0 ]; then
    echo "deps.sh: still missing after the install: ${missing[*]}" >&2
    exit 1
  fi
fi
