# Fails when the seam between portable and platform code leaks:
# - a portable source (src/<module>/*.cpp) includes a header of a platform
#   folder (src/<module>/win32/);
# - a portable header includes one, unless it is a selecting header: named
#   *Impl.hpp, with that include as its only line that names win32/;
# - graphics includes a private window header other than the declared one,
#   window/ContextSupport.hpp.
# First it checks itself on small trees it writes, each of which must fail for
# its own reason, so that a check that cannot fail does not pass unseen.
# Usage: cmake -DROOT=<source tree> -DWORK=<scratch folder> -P CheckSeam.cmake

set(declared_window_header "window/ContextSupport.hpp")

# Appends one line per breach found under root to the variable named out.
function(find_breaches root out)
  set(breaches "")
  file(GLOB modules LIST_DIRECTORIES true ${root}/src/*)
  foreach(module IN LISTS modules)
    if(NOT IS_DIRECTORY ${module})
      continue()
    endif()
    file(GLOB portable ${module}/*.cpp ${module}/*.hpp)
    foreach(file IN LISTS portable)
      file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]*win32/")
      if(NOT includes)
        continue()
      endif()
      file(RELATIVE_PATH name ${root} ${file})
      file(STRINGS ${file} lines REGEX "win32/")
      list(LENGTH lines count)
      if(NOT file MATCHES "Impl\\.hpp$")
        list(APPEND breaches "${name} includes a platform header: ${includes}")
      elseif(count GREATER 1)
        list(APPEND breaches "${name} names a platform folder on ${count} lines; a selecting header has one")
      endif()
    endforeach()
  endforeach()

  file(GLOB_RECURSE graphics ${root}/src/graphics/*.cpp ${root}/src/graphics/*.hpp)
  foreach(file IN LISTS graphics)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"window/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
      if(NOT header STREQUAL declared_window_header)
        file(RELATIVE_PATH name ${root} ${file})
        list(APPEND breaches "${name} includes the private window header ${header}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${breaches}" PARENT_SCOPE)
endfunction()

# A tree of one file; it must show exactly the expected kind of breach.
function(expect_breach what file text expected)
  set(root ${WORK}/${what})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/${file} "${text}")
  find_breaches(${root} found)
  if(NOT found MATCHES "${expected}")
    message(FATAL_ERROR "The seam check misses ${what}: found \"${found}\"")
  endif()
endfunction()

expect_breach(portable-source src/window/Window.cpp
  "#include \"window/win32/WindowImplWin32.hpp\"\n" "includes a platform header")
expect_breach(plain-header src/window/JoystickManager.hpp
  "#include \"window/win32/JoystickImpl.hpp\"\n" "includes a platform header")
expect_breach(selecting-header-twice src/system/ClockImpl.hpp
  "#include \"system/win32/ClockImpl.hpp\"\n// see win32/ClockImpl.cpp\n" "on 2 lines")
expect_breach(graphics-private-header src/graphics/Shader.cpp
  "#include \"window/ContextSupport.hpp\"\n#include \"window/GlContext.hpp\"\n" "window/GlContext.hpp")
# A selecting header alone is no breach.
set(root ${WORK}/selecting-header)
file(REMOVE_RECURSE ${root})
file(WRITE ${root}/src/system/ClockImpl.hpp "#include \"system/win32/ClockImpl.hpp\"\n")
find_breaches(${root} found)
if(found)
  message(FATAL_ERROR "The seam check refuses a selecting header: ${found}")
endif()
file(REMOVE_RECURSE ${WORK})

find_breaches(${ROOT} found)
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "The seam between portable and platform code leaks:\n${found}")
endif()
message(STATUS "No portable file names a platform folder; graphics includes only ${declared_window_header}")
