#!/usr/bin/env bash
# Installs and builds everything the cross build needs. Each step is skipped
# when its result is already present.
# Usage: scripts/deps.sh [--demo] [BUILD_ROOT]
#   --demo: only what building and running the demo needs (no clang, no
#   sanitised libjpeg, no formatting or screenshot tools).
set -euo pipefail
# Started with no environment (env -i), bash makes up a PATH but passes none on,
# and cmake then cannot find its own files.
printenv PATH >/dev/null || export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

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
  # Debian's source packages: .debian.tar.xz archives and their patches
  xz-utils patch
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

# Cross-built prefixes live in $deps/mingw/NAME, where the toolchain file finds
# each of them; native builds for the sanitised checks in $deps/native/NAME.
mingw=$deps/mingw
native=$deps/native
mkdir -p "$mingw" "$native"
cross=(-DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" -DHALVEX_DEPS_DIR="$deps")

# stb's headers live in /usr/include, which must not be put on the mingw include
# path (it holds glibc headers); expose just the stb folder through a prefix.
stb_prefix=$mingw/stb
if [ ! -e "$stb_prefix/include/stb/stb_image.h" ]; then
  say "linking stb headers into $stb_prefix"
  mkdir -p "$stb_prefix/include"
  ln -sfn /usr/include/stb "$stb_prefix/include/stb"
fi

# fetch_source PACKAGE DEST: downloads a Debian source package through a private
# apt configuration made from the machine's own Debian sources, so the system's
# apt set-up stays untouched.
fetch_source() {
  local pkg=$1 dest=$2
  local apt=$deps/apt
  mkdir -p "$apt/sources" "$apt/lists/partial" "$apt/cache/archives/partial" "$dest"
  local opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/sources"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -q)
  if [ -z "${source_index_fresh:-}" ]; then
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
    say "updating the private source index"
    apt-get "${opts[@]}" update >"$apt/update.log" 2>&1 || { cat "$apt/update.log"; return 1; }
    source_index_fresh=1
  fi
  say "downloading the $pkg source package"
  (cd "$dest" && apt-get "${opts[@]}" source --download-only "$pkg" >"$apt/source-$pkg.log" 2>&1) ||
    { cat "$apt/source-$pkg.log"; return 1; }
}

# patched_file_missing TREE PATCH -pN: whether the patch changes a file in a
# folder that TREE does not have.
patched_file_missing() {
  local tree=$1 patch=$2 strip=${3#-p} file
  while read -r file; do
    file=$(cut -d/ -f"$((strip + 1))"- <<<"$file")
    [ -d "$tree/$(dirname "$file")" ] || return 0
  done < <(sed -n 's|^+++ \([^[:space:]]*\).*|\1|p' "$patch")
  return 1
}

# debian_source PACKAGE: sets $source_dir to PACKAGE's upstream source with
# Debian's own patches applied (debian/patches/series, in order), fetched and
# unpacked once, and $source_version to the Debian version it came from.
debian_source() {
  local pkg=$1 downloads=$deps/src/downloads
  local orig debian
  orig=$(ls "$downloads/${pkg}"_*.orig.tar.* 2>/dev/null | head -n 1 || true)
  debian=$(ls "$downloads/${pkg}"_*.debian.tar.* 2>/dev/null | head -n 1 || true)
  if [ -z "$orig" ] || [ -z "$debian" ]; then
    fetch_source "$pkg" "$downloads"
    orig=$(ls "$downloads/${pkg}"_*.orig.tar.* | head -n 1)
    debian=$(ls "$downloads/${pkg}"_*.debian.tar.* | head -n 1)
  fi
  source_version=$(basename "$debian")
  source_version=${source_version%.debian.tar.*}
  source_dir=$deps/src/$pkg
  [ "$(cat "$source_dir/.halvex-source" 2>/dev/null)" = "$source_version" ] && return 0
  say "unpacking $source_version with Debian's patches into $source_dir"
  rm -rf "$source_dir"
  mkdir -p "$source_dir"
  tar -xf "$orig" -C "$source_dir" --strip-components=1
  tar -xf "$debian" -C "$source_dir"
  local series=$source_dir/debian/patches/series line patch level
  if [ -f "$series" ]; then
    # quilt's series: one patch a line, optionally with its -pN; # starts a comment
    while read -r line || [ -n "$line" ]; do
      line=${line%%#*}
      read -r patch level <<<"$line" || true
      [ -n "$patch" ] || continue
      # A patch of files that are not in the upstream tree belongs to a part of
      # the source package that is not built here (FreeType's demos and docs).
      patched_file_missing "$source_dir" "$source_dir/debian/patches/$patch" "${level:--p1}" && continue
      patch -d "$source_dir" -s -t -N "${level:--p1}" <"$source_dir/debian/patches/$patch" ||
        { say "Debian's patch $patch does not apply to $source_version"; return 1; }
    done <"$series"
  fi
  echo "$source_version" >"$source_dir/.halvex-source"
}

# debian_build PACKAGE PREFIX [CMAKE ARGUMENTS...]: builds the Debian source
# package PACKAGE (with its patches) with CMake and Ninja, static and Release,
# and installs it into PREFIX; "${cross[@]}" among the arguments cross-builds
# it for mingw. Skipped when PREFIX holds a build of the same source and
# arguments.
debian_build() {
  local pkg=$1 prefix=$2
  shift 2
  debian_source "$pkg"
  local name=${prefix#"$deps"/}
  local build=$deps/build/$name log=$deps/build/$name.log
  local recipe="$source_version $*"
  if [ "$(cat "$prefix/.halvex-recipe" 2>/dev/null)" = "$recipe" ]; then
    say "$name present ($source_version)"
    return 0
  fi
  say "building $source_version into $prefix"
  rm -rf "$prefix" "$build"
  mkdir -p "$build"
  { cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
    cmake --build "$build" -j"$(nproc)" && cmake --install "$build"; } >"$log" 2>&1 ||
    { tail -60 "$log"; say "building $pkg into $prefix FAILED (log: $log)"; return 1; }
  echo "$recipe" >"$prefix/.halvex-recipe"
}

# libjpeg-turbo's CMake options shared by every build: libjpeg 8 API, static only.
# Its native builds name their library folder in full: left alone it would be
# lib64, and it takes a relative one from the working directory, not the prefix.
jpeg_options=(-DWITH_JPEG8=ON -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF)
# check_jpeg PREFIX: a static library there, with the version 8 API that the
# decoder's tests rely on.
check_jpeg() {
  [ -f "$1/lib/libjpeg.a" ] || { say "$1 holds no lib/libjpeg.a"; exit 1; }
  grep -q 'JPEG_LIB_VERSION  *80' "$1/include/jconfig.h" ||
    { say "$1 was not built with the libjpeg version 8 API"; exit 1; }
}

debian_build libjpeg-turbo "$mingw/jpeg" "${cross[@]}" "${jpeg_options[@]}" \
  -DWITH_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm -DREQUIRE_SIMD=ON
check_jpeg "$mingw/jpeg"

# --- audio codecs: libogg, libvorbis (Ogg Vorbis, decoded and encoded) and
# libFLAC, static, each in a prefix of its own with its licence.
# audio_codecs DIR [CMAKE ARGUMENTS...]: the three into DIR/ogg, DIR/vorbis and
# DIR/flac; libvorbis finds libogg there.
audio_codecs() {
  local dir=$1
  shift
  debian_build libogg "$dir/ogg" "$@" -DCMAKE_INSTALL_LIBDIR=lib -DINSTALL_DOCS=OFF
  codec_licence libogg "$dir/ogg" COPYING
  debian_build libvorbis "$dir/vorbis" "$@" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PREFIX_PATH="$dir/ogg"
  codec_licence libvorbis "$dir/vorbis" COPYING
  # No stack protector: with it every consumer would have to link libssp.
  debian_build flac "$dir/flac" "$@" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF \
    -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
  # libFLAC's licence is the Xiph (BSD) one; the GPL and LGPL cover flac's tools.
  codec_licence flac "$dir/flac" COPYING.Xiph
}
# codec_licence PACKAGE PREFIX FILE: the source's licence file into the prefix.
codec_licence() {
  mkdir -p "$2/share/doc/$1"
  cp "$source_dir/$3" "$2/share/doc/$1/COPYING"
}
audio_codecs "$mingw" "${cross[@]}"
# --- end of the audio codecs

if [ "$profile" = demo ]; then
  say "done"
  exit 0
fi

# Text (not needed by the demo): FreeType and HarfBuzz, static, with their
# licences in the prefixes. FreeType goes without zlib, bzip2, libpng, brotli
# and HarfBuzz: glyph pages hold coverage only, so colour bitmap fonts (emoji,
# which need libpng) are not read, nor compressed font files. The same FreeType
# natively with clang and AddressSanitizer for the sanitised tests of the font
# code, and once more with the fuzzer's coverage for its fuzz target (a plain
# test program cannot link that one); no UBSan, as for libjpeg.
freetype_options=(-DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_LIBDIR=lib -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
debian_build freetype "$mingw/freetype" "${cross[@]}" "${freetype_options[@]}"
install -D -m 644 "$source_dir/docs/FTL.TXT" "$mingw/freetype/share/doc/freetype/FTL.TXT"
install -m 644 "$source_dir/LICENSE.TXT" "$mingw/freetype/share/doc/freetype/LICENSE.TXT"
debian_build harfbuzz "$mingw/harfbuzz" "${cross[@]}" -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_LIBDIR=lib \
  -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
  -DHB_HAVE_GOBJECT=OFF
install -D -m 644 "$source_dir/COPYING" "$mingw/harfbuzz/share/doc/harfbuzz/COPYING"
for variant in freetype freetype-fuzz; do
  flags="-fsanitize=address -fno-omit-frame-pointer -g"
  [ "$variant" = freetype-fuzz ] && flags="$flags -fsanitize=fuzzer-no-link"
  debian_build freetype "$native/$variant" "${freetype_options[@]}" -DCMAKE_C_COMPILER=clang \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON "-DCMAKE_C_FLAGS=$flags"
done

# The same libjpeg-turbo built natively with clang for the sanitised Linux
# build: AddressSanitizer-instrumented (its SIMD assembly is not), no UBSan, so
# the codec's own undefined behaviour does not abort our runs.
debian_build libjpeg-turbo "$native/jpeg" "${jpeg_options[@]}" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_INSTALL_LIBDIR="$native/jpeg/lib" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  "-DCMAKE_C_FLAGS=-fsanitize=address -fno-omit-frame-pointer -g" \
  -DWITH_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm -DREQUIRE_SIMD=ON
check_jpeg "$native/jpeg"
# MemorySanitizer sees what AddressSanitizer cannot, decoded pixels made of
# uninitialised memory, but it needs every library it runs instrumented: so a
# copy without SIMD, whose assembly it could not see into.
debian_build libjpeg-turbo "$native/jpeg-msan" "${jpeg_options[@]}" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_INSTALL_LIBDIR="$native/jpeg-msan/lib" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  "-DCMAKE_C_FLAGS=-fsanitize=memory -fsanitize-memory-track-origins -fno-omit-frame-pointer -g" \
  -DWITH_SIMD=OFF
check_jpeg "$native/jpeg-msan"
# The audio codecs natively with AddressSanitizer, for the fuzzers.
audio_codecs "$native" -DCMAKE_C_COMPILER=clang -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  "-DCMAKE_C_FLAGS=-fsanitize=address -fno-omit-frame-pointer -g"
say "done"
