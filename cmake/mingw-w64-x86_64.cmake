# Cross-compiles for 64-bit Windows with mingw-w64 (posix thread model) and runs
# the results under Wine. Users pass it to every project they cross-build, so it
# holds for any cmake_minimum_required: nothing that a policy gates (IN_LIST).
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

# Every prefix that scripts/deps.sh cross-built (libjpeg, the stb headers and
# whatever comes next) counts as a root; so do the prefixes a consumer names,
# such as where halvex was installed: the modes above search only below the
# roots and would pass them by.
set(halvex_roots)
if(DEFINED HALVEX_DEPS_DIR)
  file(GLOB halvex_roots LIST_DIRECTORIES true "${HALVEX_DEPS_DIR}/mingw/*")
endif()
foreach(halvex_root ${halvex_roots} ${CMAKE_PREFIX_PATH})
  list(FIND CMAKE_FIND_ROOT_PATH "${halvex_root}" halvex_at)
  if(halvex_at EQUAL -1)
    list(APPEND CMAKE_FIND_ROOT_PATH "${halvex_root}")
  endif()
endforeach()
