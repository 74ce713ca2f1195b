# Runs the README's demo command as a user without a display would, and checks
# that the demo ended through its "Quit" button with exit code 0. The command
# gets a Wine prefix of its own: it starts and stops its own Wine server, which
# must not be the one the rest of the suite is using.
execute_process(
  COMMAND env -u DISPLAY -u WINEPREFIX HX_WINEPREFIX=${BUILD_DIR}/wineprefix-demo bash scripts/demo.sh 2
  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message(STATUS "${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "scripts/demo.sh ended with ${result}")
endif()
if(NOT output MATCHES "pressing Quit at" OR NOT output MATCHES "the demo ended with exit code 0")
  message(FATAL_ERROR "scripts/demo.sh exited 0 but not through a press of Quit")
endif()
