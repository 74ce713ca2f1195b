# Builds the desktop tests' native Linux helpers with the host's C compiler:
# the X probe and the virtual controller preloaded into Wine's device host.
# Usage: cmake -DSOURCE=<tests/desktop/host> -DOUT=<folder> -P BuildHostTools.cmake
find_program(CC NAMES cc gcc clang REQUIRED)
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${CC} -O2 -Wall -Werror -o ${OUT}/x_probe ${SOURCE}/x_probe.c -lX11 -lXfixes
                RESULT_VARIABLE probe)
execute_process(COMMAND ${CC} -O2 -Wall -Werror -shared -fPIC -o ${OUT}/libvirtual_pad.so
                        ${SOURCE}/virtual_pad.c -ldl -lpthread
                RESULT_VARIABLE pad)
if(NOT probe EQUAL 0 OR NOT pad EQUAL 0)
  message(FATAL_ERROR "the desktop tests' host tools did not build (x_probe: ${probe}, virtual pad: ${pad}); "
                      "they need libx11-dev, libxfixes-dev and libsdl2-dev (scripts/deps.sh)")
endif()
