# Fails when a C++ file of the project differs from what clang-format makes of it.
file(GLOB_RECURSE files
  ${ROOT}/include/*.hpp ${ROOT}/src/*.hpp ${ROOT}/src/*.cpp ${ROOT}/tests/*.hpp ${ROOT}/tests/*.cpp
  ${ROOT}/demo/*.cpp ${ROOT}/demo/*.hpp ${ROOT}/bench/*.hpp ${ROOT}/bench/*.cpp ${ROOT}/tools/*.cpp
  ${ROOT}/scripts/*.cpp)
list(FILTER files EXCLUDE REGEX "/build/")
execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run --Werror ${files}
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "These files need clang-format:\n${errors}")
endif()
list(LENGTH files count)
message(STATUS "${count} files are formatted")
