#!/usr/bin/env bash
# Installs what the build and the tests need, from Debian's archive, when it
# is missing. Does nothing on a machine that has it all. With the argument
# "fuzz", also what the libFuzzer build needs (clang and its runtime).
set -euo pipefail
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
command -v python3 >/dev/null || need+=(python3)
# ISA-L: the gzip inflater of the sequence readers.
[ -f /usr/include/isa-l/igzip_lib.h ] || need+=(libisal-dev)
# man: the tests render the manual pages and check them for warnings.
command -v man >/dev/null || need+=(man-db)
if [ "${1:-}" = fuzz ]; then
  command -v clang++ >/dev/null || need+=(clang)
  ls "$(clang++ -print-resource-dir 2>/dev/null)"/lib/linux/libclang_rt.fuzzer-*.a >/dev/null 2>&1 ||
    need+=(libclang-rt-dev)
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
fi
