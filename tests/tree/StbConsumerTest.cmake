# A program that compiles stb_image itself links the installed halvex::graphics
# and reads one file through each; the installed library defines no symbol of
# stb or libjpeg (its copy of stb has internal linkage; libjpeg is linked by
# the user's program, not carried inside the archive).
set(work ${BUILD_DIR}/stb-consumer-test)
file(REMOVE_RECURSE ${work})
set(prefix ${work}/prefix)

include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config Release)

file(GLOB archives ${prefix}/lib*/libhalvex-*.a)
if(NOT archives)
  message(FATAL_ERROR "no halvex archive installed in ${prefix}")
endif()
foreach(archive IN LISTS archives)
  run(${NM} --defined-only --extern-only ${archive})
  string(REGEX MATCHALL "[^\n]* [A-Z] (_Z[0-9]+)?_?(stbi|stbiw|jpeg_|jinit_|jcopy_|jdiv_round_up)[^\n]*" leaked "${output}")
  if(leaked)
    list(JOIN leaked "\n" leaked)
    message(FATAL_ERROR "${archive} defines symbols of its dependencies:\n${leaked}")
  endif()
endforeach()

set(build ${work}/build)
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${build} -G ${GENERATOR} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release -DSTB_INCLUDE_DIR=${STB_INCLUDE_DIR})
run(${CMAKE_COMMAND} --build ${build})
execute_process(COMMAND ${EMULATOR} ${build}/stb_consumer.exe WORKING_DIRECTORY ${work}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output MATCHES "stb consumer ok")
  message(FATAL_ERROR "The stb consumer failed (${result}): ${output}")
endif()
message(STATUS "a program with its own stb_image built and ran beside the installed halvex")
