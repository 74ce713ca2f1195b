# Installs the build into a private prefix, builds a small project against the
# installed package with find_package(halvex), and runs it.
set(work ${BUILD_DIR}/consumer-test)
file(REMOVE_RECURSE ${work})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Failed (${result}): ${ARGN}\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${work}/prefix)
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${work}/build -G ${GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DHALVEX_DEPS_DIR=${DEPS_DIR}
    -Dhalvex_DIR=${work}/prefix/lib/cmake/halvex -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${work}/build)
execute_process(COMMAND ${EMULATOR} ${work}/build/consumer.exe WORKING_DIRECTORY ${work}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The consumer failed (${result}): ${output}")
endif()
if(NOT output MATCHES "consumer ok")
  message(FATAL_ERROR "The consumer ran but printed: ${output}")
endif()
message(STATUS "consumer built against the installed package and ran")
