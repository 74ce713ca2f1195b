# Cross-compiles for 64-bit Windows with mingw-w64 (posix thread model) and runs
# the results under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HALVEX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HALVEX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HALVEX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${HALVEX_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${HALVEX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The executables must run on a bare Windows: no MinGW runtime DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(HALVEX_WINE NAMES wine wine64)
if(HALVEX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HALVEX_WINE})
endif()

# Prefixes made by scripts/deps.sh (libjpeg, the stb headers, FreeType,
# HarfBuzz) count as roots too.
if(DEFINED HALVEX_DEPS_DIR)
  list(APPEND CMAKE_FIND_ROOT_PATH ${HALVEX_DEPS_DIR}/jpeg-mingw ${HALVEX_DEPS_DIR}/stb
    ${HALVEX_DEPS_DIR}/freetype-mingw ${HALVEX_DEPS_DIR}/harfbuzz-mingw)
endif()
# So do the prefixes a consumer names, such as where halvex was installed: the
# modes above search only below the roots and would pass them by.
foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
  if(NOT prefix IN_LIST CMAKE_FIND_ROOT_PATH)
    list(APPEND CMAKE_FIND_ROOT_PATH ${prefix})
  endif()
endforeach()
