# Runs the README's own-program steps as a user would: the install block from
# the checkout, then the build and run blocks in an empty folder outside it,
# holding the README's two files, with a $HOME of its own, no Wine settings of
# the suite's and an X server of its own. Only the line that starts the
# program is swapped for first-program.sh, which starts it the same way and
# checks what it drew.
# Takes SOURCE_DIR, BUILD_DIR.
file(READ ${SOURCE_DIR}/README.md readme)

# The text between "<!-- first-program NAME -->" and the end of the code block that follows it.
function(readme_block name out_var)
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

readme_block(main.cpp first_main)
readme_block(CMakeLists.txt first_lists)
readme_block(install install_steps)
readme_block(build build_steps)
readme_block(run run_steps)
set(start_line "wine build/first.exe")
string(FIND "${run_steps}" "\n${start_line}\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "The README's run block has no line \"${start_line}\"")
endif()
string(REPLACE "\n${start_line}\n" "\nbash '${CMAKE_CURRENT_LIST_DIR}/first-program.sh' wine build/first.exe\n"
  run_steps "${run_steps}")
# The README installs the preset's build; the suite may have been configured elsewhere.
string(REPLACE "build/mingw" "'${BUILD_DIR}'" install_steps "${install_steps}")

if(DEFINED ENV{TMPDIR})
  set(temp $ENV{TMPDIR})
else()
  set(temp /tmp)
endif()
execute_process(COMMAND mktemp -d ${temp}/halvex-first-program.XXXXXX OUTPUT_VARIABLE work
  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "no temporary folder in ${temp}")
endif()
file(WRITE ${work}/first/main.cpp "${first_main}")
file(WRITE ${work}/first/CMakeLists.txt "${first_lists}")
file(MAKE_DIRECTORY ${work}/home)
file(WRITE ${work}/steps.sh "set -euo pipefail
build_root='${work}'
. '${SOURCE_DIR}/scripts/wine-env.sh'
# Whatever fails, no Wine server or X server of this run stays behind.
trap 'set +e; [ -z \"\${WINEPREFIX:-}\" ] || wineserver -k </dev/null >/dev/null 2>&1; hx_cleanup' EXIT
hx_start_display always
cd '${SOURCE_DIR}'
${install_steps}
cd '${work}'
${build_steps}
${run_steps}")

execute_process(
  COMMAND env -u WINEPREFIX -u WINEDEBUG -u WINEDLLOVERRIDES -u DISPLAY HOME=${work}/home bash ${work}/steps.sh
  WORKING_DIRECTORY ${work} RESULT_VARIABLE result OUTPUT_FILE ${work}/steps.log ERROR_FILE ${work}/steps.log)
file(READ ${work}/steps.log log)
if(NOT result EQUAL 0)
  # The folder stays for a look, without its Wine prefix (700 MB).
  file(REMOVE_RECURSE ${work}/home/.wine-halvex)
  message(FATAL_ERROR "${log}\nThe README's own-program steps failed (exit code ${result}); see ${work}")
endif()
file(REMOVE_RECURSE ${work})
string(REGEX MATCH "centre[^\n]*\n[^\n]*" checked "${log}")
message(STATUS "${checked}")
