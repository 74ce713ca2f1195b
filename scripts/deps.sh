#!/usr/bin/env bash
# Installs and builds everything the cross build needs. Each step is skipped
# when its result is already present.
# Usage: scripts/deps.sh [--demo] [BUILD_ROOT]
#   --demo: only what building and running the demo needs (no clang, no
#   sanitised libjpeg, no formatting or screenshot tools).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
profile=all
if [ "${1:-}" = --demo ]; then
  profile=demo
  shift
fi
build_root=${1:-$here/build}
deps=$build_root/deps
mkdir -p "$deps"
# Later steps change directory; every path below must still point here.
build_root=$(cd "$build_root" && pwd)
deps=$build_root/deps

say() { printf '[deps] %s\n' "$*"; }

packages=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  wine wine64 xvfb xauth xdotool
  # the preset configures the tests too, so GoogleTest's sources are needed
  libstb-dev nasm googletest
)
if [ "$profile" = all ]; then
  packages+=(
    imagemagick clang-format dpkg-dev
    # the native sanitised build and the fuzzers: clang, its sanitizer and
    # libFuzzer runtimes, and llvm-symbolizer for readable reports
    clang libclang-rt-dev llvm
    # the desktop tests: the X side of the clipboard, their native X probe and
    # the SDL virtual controller that Wine's gamepad bus shows to XInput
    xclip gcc libx11-dev libxfixes-dev libsdl2-dev
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "missing Debian packages: ${missing[*]}"
  install=(apt-get install -y -q --no-install-recommends "${missing[@]}")
  if [ "$(id -u)" -eq 0 ]; then
    say "installing them"
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${install[@]}"
  elif command -v sudo >/dev/null 2>&1; then
    say "installing them through sudo"
    sudo apt-get update -q
    sudo env DEBIAN_FRONTEND=noninteractive "${install[@]}"
  else
    say "installing them needs root, and sudo is not installed."
    say "Run this as root, then run this command again:"
    printf '\n    apt-get update && apt-get install -y --no-install-recommends %s\n\n' "${missing[*]}"
    exit 2
  fi
else
  say "Debian packages present"
fi

# stb's headers live in /usr/include, which must not be put on the mingw include
# path (it holds glibc headers); expose just the stb folder through a prefix.
stb_prefix=$deps/stb
if [ ! -e "$stb_prefix/include/stb/stb_image.h" ]; then
  say "linking stb headers into $stb_prefix"
  mkdir -p "$stb_prefix/include"
  ln -sfn /usr/include/stb "$stb_prefix/include/stb"
fi

# Fetch a Debian source package through a private apt configuration made from
# the machine's own Debian sources, so the system's apt set-up stays untouched.
fetch_source() {
  local pkg=$1 dest=$2
  local apt=$deps/apt
  mkdir -p "$apt/sources" "$apt/lists/partial" "$apt/cache/archives/partial" "$dest"
  rm -f "$apt/sources/"*
  local n=0 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -q 'debian-archive-keyring' "$f" || continue
    n=$((n + 1))
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt/sources/src$n.sources"
  done
  if [ -f /etc/apt/sources.list ]; then
    n=$((n + 1))
    grep -E '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list |
      sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' >"$apt/sources/src$n.list" || true
  fi
  local opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/sources"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -q)
  say "updating the private source index"
  apt-get "${opts[@]}" update >"$apt/update.log" 2>&1 || { cat "$apt/update.log"; return 1; }
  say "downloading the $pkg source package"
  (cd "$dest" && apt-get "${opts[@]}" source --download-only "$pkg" >"$apt/source.log" 2>&1) ||
    { cat "$apt/source.log"; return 1; }
}

# A fresh tree of libjpeg-turbo's source in $1, fetched once for both builds.
unpack_libjpeg_source() {
  local src=$deps/src dir=$1 tarball
  if ! ls "$src"/libjpeg-turbo_*.orig.tar.* >/dev/null 2>&1; then
    fetch_source libjpeg-turbo "$src"
  fi
  tarball=$(ls "$src"/libjpeg-turbo_*.orig.tar.* | head -n 1)
  rm -rf "$dir"
  mkdir -p "$dir"
  say "unpacking $(basename "$tarball") into $dir"
  tar -xf "$tarball" -C "$dir" --strip-components=1
}

# libjpeg-turbo for mingw, libjpeg 8 API, SIMD on, static only.
jpeg_prefix=$deps/jpeg-mingw
if [ ! -f "$jpeg_prefix/lib/libjpeg.a" ]; then
  unpack_libjpeg_source "$deps/libjpeg-turbo-src"
  say "building libjpeg-turbo for mingw into $jpeg_prefix"
  cmake -S "$deps/libjpeg-turbo-src" -B "$deps/libjpeg-turbo-build" \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$jpeg_prefix" \
    -DWITH_JPEG8=ON -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm -DREQUIRE_SIMD=ON \
    >"$deps/libjpeg-turbo-configure.log" 2>&1 || { cat "$deps/libjpeg-turbo-configure.log"; exit 1; }
  cmake --build "$deps/libjpeg-turbo-build" -j"$(nproc)" >"$deps/libjpeg-turbo-build.log" 2>&1 ||
    { tail -50 "$deps/libjpeg-turbo-build.log"; exit 1; }
  cmake --install "$deps/libjpeg-turbo-build" >/dev/null
  grep -q 'JPEG_LIB_VERSION  *80' "$jpeg_prefix/include/jconfig.h" ||
    { say "libjpeg was not built with the version 8 API"; exit 1; }
else
  say "libjpeg-turbo for mingw present"
fi

if [ "$profile" = demo ]; then
  say "done"
  exit 0
fi

# The same libjpeg-turbo built natively with clang for the sanitised Linux
# build: AddressSanitizer-instrumented (its SIMD assembly is not), no UBSan, so
# the codec's own undefined behaviour does not abort our runs.
jpeg_native=$deps/jpeg-native
if [ ! -f "$jpeg_native/lib/libjpeg.a" ]; then
  unpack_libjpeg_source "$deps/libjpeg-turbo-native-src"
  say "building libjpeg-turbo natively with clang and AddressSanitizer into $jpeg_native"
  cmake -S "$deps/libjpeg-turbo-native-src" -B "$deps/libjpeg-turbo-native-build" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$jpeg_native" \
    -DCMAKE_INSTALL_LIBDIR="$jpeg_native/lib" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    "-DCMAKE_C_FLAGS=-fsanitize=address -fno-omit-frame-pointer -g" \
    -DWITH_JPEG8=ON -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm -DREQUIRE_SIMD=ON \
    >"$deps/libjpeg-turbo-native-configure.log" 2>&1 ||
    { cat "$deps/libjpeg-turbo-native-configure.log"; exit 1; }
  cmake --build "$deps/libjpeg-turbo-native-build" -j"$(nproc)" >"$deps/libjpeg-turbo-native-build.log" 2>&1 ||
    { tail -50 "$deps/libjpeg-turbo-native-build.log"; exit 1; }
  cmake --install "$deps/libjpeg-turbo-native-build" >/dev/null
  grep -q 'JPEG_LIB_VERSION  *80' "$jpeg_native/include/jconfig.h" ||
    { say "native libjpeg was not built with the version 8 API"; exit 1; }
else
  say "libjpeg-turbo native present"
fi
say "done"
