# The bare codecs the benchmark compares with, and the process memory counters.
# Imported targets are local to the directory that found them.
if(NOT TARGET JPEG::JPEG)
  find_package(JPEG REQUIRED)
endif()
target_link_libraries(${target} PRIVATE psapi JPEG::JPEG)
# The bare stb calls are compiled here, from the library's patched stb_image.
target_include_directories(${target} PRIVATE ${HALVEX_STB_PATCHED_DIR} ${HALVEX_STB_INCLUDE_DIR})
