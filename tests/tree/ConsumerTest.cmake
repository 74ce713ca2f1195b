# Installs the build into a prefix, then builds projects against it with only
# the installed toolchain file and -DCMAKE_PREFIX_PATH, and runs them. One uses
# every public header through the umbrella headers alone, built with a
# multi-config generator as Visual Studio users would; the other declares an
# old cmake_minimum_required, and also finds a prefix of DEPS_DIR.
# (FirstProgram.cmake runs the README's own steps.)
set(work ${BUILD_DIR}/consumer-test)
file(REMOVE_RECURSE ${work})
set(prefix ${work}/prefix)

include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

# Configures, builds and returns the path of the executable NAME of the project
# in SOURCE, the way the README says; multi-config generators put it in Release/.
function(build_consumer source generator name out_var)
  set(build ${work}/${name}-build)
  run(${CMAKE_COMMAND} -S ${source} -B ${build} -G ${generator} ${ARGN}
      -DCMAKE_TOOLCHAIN_FILE=${prefix}/lib/cmake/halvex/mingw-w64-x86_64.cmake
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

# run_consumer EXE TEXT: runs EXE, which must succeed and print TEXT.
function(run_consumer exe text)
  execute_process(COMMAND ${EMULATOR} ${exe} WORKING_DIRECTORY ${work}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${exe} failed (${result}): ${output}")
  endif()
  if(NOT output MATCHES "${text}")
    message(FATAL_ERROR "${exe} ran but printed: ${output}")
  endif()
endfunction()

# Every public header through the umbrella headers.
build_consumer(${CONSUMER_SOURCE} "Ninja Multi-Config" consumer consumer_exe)
run_consumer(${consumer_exe} "consumer ok")
build_consumer(${OLD_POLICY_SOURCE} Ninja old_policy old_exe -DHALVEX_DEPS_DIR=${DEPS_DIR})
run_consumer(${old_exe} "old policy ok 1500")
message(STATUS "both projects built against the installed package and ran")
