# Fails when a C++ file of the project differs from what clang-format makes of it.
# Each folder listed must hold C++ files, so that a renamed or removed one
# cannot leave the check quietly passing over nothing.
set(folders include src tests demo bench examples scripts)
set(files)
foreach(folder ${folders})
  file(GLOB_RECURSE found ${ROOT}/${folder}/*.hpp ${ROOT}/${folder}/*.cpp)
  if(NOT found)
    message(FATAL_ERROR "${folder}/ holds no C++ file: update the folders of ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  list(APPEND files ${found})
endforeach()
execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run --Werror ${files}
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "These files need clang-format:\n${errors}")
endif()
list(LENGTH files count)
message(STATUS "${count} files are formatted")
