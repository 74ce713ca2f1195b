# Installs headers, libraries and a CMake package so that another project can
# find_package(halvex) and link halvex::system, halvex::window, halvex::graphics or halvex::audio.
include(CMakePackageConfigHelpers)

get_property(modules GLOBAL PROPERTY HALVEX_MODULES)
set(targets)
foreach(m IN LISTS modules)
  list(APPEND targets halvex-${m})
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/halvex DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS ${targets} EXPORT halvexTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/halvex)
install(EXPORT halvexTargets NAMESPACE halvex:: DESTINATION ${config_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/halvexConfig.cmake.in
  ${PROJECT_BINARY_DIR}/halvexConfig.cmake INSTALL_DESTINATION ${config_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/halvexConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
# The toolchain file goes with the package, so that a program cross-built
# against the prefix needs nothing of the source tree.
install(FILES ${PROJECT_BINARY_DIR}/halvexConfig.cmake ${PROJECT_BINARY_DIR}/halvexConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake DESTINATION ${config_dir})

# The static graphics library needs libjpeg at the consumer's link. The one that
# scripts/deps.sh cross-built lives only in this build tree, so it goes into the
# prefix too, with its licence; the package config looks there first.
if(HALVEX_DEPS_DIR AND JPEG_LIBRARY_RELEASE)
  get_filename_component(halvex_deps_real "${HALVEX_DEPS_DIR}" REALPATH)
  get_filename_component(halvex_jpeg_real "${JPEG_LIBRARY_RELEASE}" REALPATH)
  string(FIND "${halvex_jpeg_real}" "${halvex_deps_real}/" halvex_jpeg_at)
  if(halvex_jpeg_at EQUAL 0)
    install(FILES ${JPEG_LIBRARY_RELEASE} DESTINATION ${CMAKE_INSTALL_LIBDIR})
    foreach(header jpeglib.h jconfig.h jmorecfg.h jerror.h)
      install(FILES ${JPEG_INCLUDE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
    endforeach()
    get_filename_component(halvex_jpeg_prefix "${JPEG_INCLUDE_DIR}" DIRECTORY)
    if(EXISTS ${halvex_jpeg_prefix}/share/doc/libjpeg-turbo)
      install(DIRECTORY ${halvex_jpeg_prefix}/share/doc/libjpeg-turbo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libjpeg-turbo
        FILES_MATCHING PATTERN "LICENSE*" PATTERN "README.ijg")
    endif()
  endif()
endif()

# The same for the audio codecs: scripts/deps.sh cross-built libogg, libvorbis
# and libFLAC into prefixes of the build tree, with their package files and
# licences; all of each goes into the prefix.
foreach(codec ogg vorbis flac)
  set(halvex_codec_prefix ${HALVEX_DEPS_DIR}/mingw/${codec})
  if(HALVEX_DEPS_DIR AND EXISTS ${halvex_codec_prefix}/lib)
    install(DIRECTORY ${halvex_codec_prefix}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
    install(DIRECTORY ${halvex_codec_prefix}/lib/ DESTINATION ${CMAKE_INSTALL_LIBDIR} PATTERN pkgconfig EXCLUDE)
    install(DIRECTORY ${halvex_codec_prefix}/share/doc/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc)
  endif()
endforeach()

# The same for FreeType and HarfBuzz when text is built: the static libraries
# and their licences (no headers: the public headers include none of theirs),
# and the find module of HarfBuzz, whose own CMake package is not relocatable.
if(HALVEX_TEXT AND HALVEX_DEPS_DIR)
  get_filename_component(halvex_deps_real "${HALVEX_DEPS_DIR}" REALPATH)
  foreach(halvex_dep freetype harfbuzz)
    set(halvex_dep_prefix ${halvex_deps_real}/mingw/${halvex_dep})
    if(EXISTS ${halvex_dep_prefix}/lib/lib${halvex_dep}.a)
      install(FILES ${halvex_dep_prefix}/lib/lib${halvex_dep}.a DESTINATION ${CMAKE_INSTALL_LIBDIR})
      install(DIRECTORY ${halvex_dep_prefix}/share/doc/${halvex_dep}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${halvex_dep})
    endif()
  endforeach()
endif()
if(HALVEX_TEXT)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/FindHarfBuzz.cmake DESTINATION ${config_dir})
endif()
