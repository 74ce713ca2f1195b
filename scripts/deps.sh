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
    # the text tests' outside references and fonts: FreeType natively, hb-shape,
    # the Unicode test data and Debian's font packages
    libfreetype-dev pkg-config libharfbuzz-bin unicode-data
    fonts-dejavu-core fonts-wqy-microhei fonts-noto-core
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

# Text (not needed by the demo): FreeType and HarfBuzz, static, from Debian's
# source packages with Debian's patches to the library applied. Self-contained:
# everything it needs is defined here. FreeType goes without zlib, bzip2,
# libpng, brotli and HarfBuzz: glyph pages hold coverage only, so colour bitmap
# fonts (emoji, which need libpng) are not read, nor compressed font files.
# unpack_debian_source PKG DIR: the orig tarball of PKG in DIR, patched.
unpack_debian_source() {
  local pkg=$1 dir=$2 src=$deps/src
  if ! ls "$src/${pkg}_"*.orig.tar.* >/dev/null 2>&1; then
    fetch_source "$pkg" "$src"
  fi
  local orig debian patch file applies
  orig=$(ls "$src/${pkg}_"*.orig.tar.* | head -n 1)
  debian=$(ls "$src/${pkg}_"*.debian.tar.* | head -n 1)
  rm -rf "$dir" "$dir.debian"
  mkdir -p "$dir" "$dir.debian"
  say "unpacking $(basename "$orig") into $dir"
  tar -xf "$orig" -C "$dir" --strip-components=1
  tar -xf "$debian" -C "$dir.debian"
  # A patch applies when every file it changes is in the orig tree; the others
  # belong to parts of the source package that are not built here (demos, docs).
  while read -r patch; do
    patch=${patch%%#*}
    patch=${patch%% *}
    [ -n "$patch" ] || continue
    applies=1
    for file in $(sed -n 's|^+++ [^/]*/\([^[:space:]]*\).*|\1|p' "$dir.debian/debian/patches/$patch"); do
      [ -e "$dir/$file" ] || applies=0
    done
    if [ "$applies" = 1 ]; then
      patch -d "$dir" -p1 -s <"$dir.debian/debian/patches/$patch" || { say "patch $patch failed"; return 1; }
      echo "$patch" >>"$dir/.debian-patches-applied"
    fi
  done <"$dir.debian/debian/patches/series"
  say "$pkg: applied $(wc -l <"$dir/.debian-patches-applied" 2>/dev/null || echo 0) Debian patches"
}

# cmake_build NAME SOURCE PREFIX ARGS...: configure with Ninja, build, install.
cmake_build() {
  local name=$1 source=$2 prefix=$3
  shift 3
  cmake -S "$source" -B "$deps/$name-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib "$@" \
    >"$deps/$name-configure.log" 2>&1 || { cat "$deps/$name-configure.log"; exit 1; }
  cmake --build "$deps/$name-build" -j"$(nproc)" >"$deps/$name-build.log" 2>&1 ||
    { tail -50 "$deps/$name-build.log"; exit 1; }
  cmake --install "$deps/$name-build" >/dev/null
}

freetype_options=(-DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
freetype_prefix=$deps/freetype-mingw
if [ ! -f "$freetype_prefix/lib/libfreetype.a" ]; then
  unpack_debian_source freetype "$deps/freetype-src"
  say "building FreeType for mingw into $freetype_prefix"
  cmake_build freetype "$deps/freetype-src" "$freetype_prefix" \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" "${freetype_options[@]}"
  install -D -m 644 "$deps/freetype-src/docs/FTL.TXT" "$freetype_prefix/share/doc/freetype/FTL.TXT"
  install -m 644 "$deps/freetype-src/LICENSE.TXT" "$freetype_prefix/share/doc/freetype/LICENSE.TXT"
else
  say "FreeType for mingw present"
fi
harfbuzz_prefix=$deps/harfbuzz-mingw
if [ ! -f "$harfbuzz_prefix/lib/libharfbuzz.a" ]; then
  unpack_debian_source harfbuzz "$deps/harfbuzz-src"
  say "building HarfBuzz for mingw into $harfbuzz_prefix (about two minutes)"
  cmake_build harfbuzz "$deps/harfbuzz-src" "$harfbuzz_prefix" \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" -DCMAKE_PREFIX_PATH="$freetype_prefix" \
    -DBUILD_SHARED_LIBS=OFF -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
    -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF
  install -D -m 644 "$deps/harfbuzz-src/COPYING" "$harfbuzz_prefix/share/doc/harfbuzz/COPYING"
else
  say "HarfBuzz for mingw present"
fi

# FreeType natively with clang and AddressSanitizer for the sanitised tests of
# the font code, and once more with the fuzzer's coverage for its fuzz target
# (a plain test program cannot link that one). No UBSan, as for libjpeg.
for variant in asan fuzz; do
  prefix=$deps/freetype-native-$variant
  if [ ! -f "$prefix/lib/libfreetype.a" ]; then
    [ -f "$deps/freetype-src/.debian-patches-applied" ] || unpack_debian_source freetype "$deps/freetype-src"
    flags="-fsanitize=address -fno-omit-frame-pointer -g"
    [ "$variant" = fuzz ] && flags="$flags -fsanitize=fuzzer-no-link"
    say "building FreeType natively with clang ($variant) into $prefix"
    cmake_build "freetype-native-$variant" "$deps/freetype-src" "$prefix" -DCMAKE_C_COMPILER=clang \
      -DCMAKE_POSITION_INDEPENDENT_CODE=ON "-DCMAKE_C_FLAGS=$flags" "${freetype_options[@]}"
  else
    say "FreeType native ($variant) present"
  fi
done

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
