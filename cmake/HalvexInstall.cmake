# Installs headers, libraries and a CMake package so that another project can
# find_package(halvex) and link halvex::system, halvex::window or halvex::graphics.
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
install(FILES ${PROJECT_BINARY_DIR}/halvexConfig.cmake ${PROJECT_BINARY_DIR}/halvexConfigVersion.cmake
  DESTINATION ${config_dir})
