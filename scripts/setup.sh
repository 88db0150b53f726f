#!/usr/bin/env bash
# Installs what building and testing Kez need and this machine lacks, with
# apt-get: only the missing packages, after one 'apt-get update', and says
# what it installs. Used by 'make run', 'make test', 'make test-asan' and
# .ci/run.
#
#   scripts/setup.sh build   the compiler, CMake, GoogleTest, Python 3,
#                            utf8proc (the Unicode tables of UTF-8 text) and
#                            the X11 libraries and font of the x11 host
#   scripts/setup.sh test    (the default) the same, and the tools of the
#                            host tests: tmux, Xvfb, xdotool, xclip, and
#                            desktop-file-validate for the installation test
#   scripts/setup.sh fuzz    what the fuzz targets need: clang with the
#                            fuzzer and sanitizer run-time libraries
set -euo pipefail

what=${1:-test}
case "$what" in
  build|test|fuzz) ;;
  *) echo "usage: $0 [build|test|fuzz]" >&2; exit 2 ;;
esac

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
command -v python3 >/dev/null || need+=(python3)
[ -e /usr/lib/x86_64-linux-gnu/cmake/GTest ] || [ -e /usr/lib/cmake/GTest ] ||
  [ -e /usr/lib/aarch64-linux-gnu/cmake/GTest ] || need+=(libgtest-dev libgmock-dev)
[ -e /usr/include/utf8proc.h ] || need+=(libutf8proc-dev)
{ [ -e /usr/include/X11/Xft/Xft.h ] && [ -e /usr/include/fontconfig/fontconfig.h ]; } ||
  need+=(libx11-dev libxft-dev libfontconfig-dev)
fc-list :spacing=mono 2>/dev/null | grep -q . || need+=(fonts-dejavu-core)
if [ "$what" = fuzz ]; then
  command -v clang++ >/dev/null || need+=(clang)
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
    ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-aarch64.a >/dev/null 2>&1 ||
    need+=(libclang-rt-dev)
fi
if [ "$what" = test ]; then
  command -v tmux >/dev/null || need+=(tmux)
  command -v Xvfb >/dev/null || need+=(xvfb)
  command -v xdotool >/dev/null || need+=(xdotool)
  command -v xclip >/dev/null || need+=(xclip)
  command -v desktop-file-validate >/dev/null || need+=(desktop-file-utils)
fi

[ ${#need[@]} -eq 0 ] && exit 0

echo "setup: installing ${need[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then
    sudo=(sudo)
  else
    echo "setup: not root and no sudo; install these packages first: ${need[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${need[@]}"
