# Does what the README tells a user: installs the build into a prefix, then
# builds projects against it with only the toolchain file and
# -DCMAKE_PREFIX_PATH, and runs them. One is the README's own first program,
# taken from between its markers so that the README cannot go stale; the other
# uses every public header through the umbrella headers alone, built with a
# multi-config generator as Visual Studio users would.
set(work ${BUILD_DIR}/consumer-test)
file(REMOVE_RECURSE ${work})
set(prefix ${work}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Failed (${result}): ${ARGN}\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# The text of the README between "<!-- first-program NAME -->" and the end of
# the code block that follows it.
function(readme_block name out_var)
  file(READ ${SOURCE_DIR}/README.md readme)
  string(FIND "${readme}" "<!-- first-program ${name} -->" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md has no block marked first-program ${name}")
  endif()
  string(SUBSTRING "${readme}" ${at} -1 rest)
  string(FIND "${rest}" "```" open)
  string(SUBSTRING "${rest}" ${open} -1 rest)
  string(FIND "${rest}" "\n" line_end)
  math(EXPR body_start "${line_end} + 1")
  string(SUBSTRING "${rest}" ${body_start} -1 rest)
  string(FIND "${rest}" "\n```" close)
  string(SUBSTRING "${rest}" 0 ${close} body)
  set(${out_var} "${body}\n" PARENT_SCOPE)
endfunction()

# Configures, builds and returns the path of the executable NAME of the project
# in SOURCE, the way the README says; multi-config generators put it in Release/.
function(build_consumer source generator name out_var)
  set(build ${work}/${name}-build)
  run(${CMAKE_COMMAND} -S ${source} -B ${build} -G ${generator} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
      -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release)
  run(${CMAKE_COMMAND} --build ${build} --config Release)
  if(EXISTS ${build}/Release/${name}.exe)
    set(${out_var} ${build}/Release/${name}.exe PARENT_SCOPE)
  elseif(EXISTS ${build}/${name}.exe)
    set(${out_var} ${build}/${name}.exe PARENT_SCOPE)
  else()
    message(FATAL_ERROR "${name}.exe was built but is neither in ${build}/Release nor in ${build}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config Release)

# The README's first program.
readme_block(main.cpp first_main)
readme_block(CMakeLists.txt first_lists)
file(WRITE ${work}/first/main.cpp "${first_main}")
file(WRITE ${work}/first/CMakeLists.txt "${first_lists}")
build_consumer(${work}/first ${GENERATOR} first first_exe)
execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/first-program.sh ${EMULATOR} ${first_exe}
  WORKING_DIRECTORY ${work} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message(STATUS "${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The README's first program failed")
endif()

# Every public header through the umbrella headers.
build_consumer(${CONSUMER_SOURCE} "Ninja Multi-Config" consumer consumer_exe)
execute_process(COMMAND ${EMULATOR} ${consumer_exe} WORKING_DIRECTORY ${work}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The consumer failed (${result}): ${output}")
endif()
if(NOT output MATCHES "consumer ok")
  message(FATAL_ERROR "The consumer ran but printed: ${output}")
endif()
message(STATUS "both projects built against the installed package and ran")
