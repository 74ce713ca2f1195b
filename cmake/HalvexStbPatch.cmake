# The stb_image header the build compiles is Debian's, with the fixes in
# cmake/stb_image.patch applied at configure time (see that file's hunks).
# The patch must apply exactly, without fuzz: when the packaged header changes,
# configuring stops here instead of building a decoder with the old faults.
#
# halvex_patch_stb(<dir holding stb/stb_image.h or a flat stb_image.h> <output variable>)
# sets the output variable to a directory holding the patched stb/stb_image.h;
# put it before the original directory on the include path.
function(halvex_patch_stb original_dir out_var)
  set(header ${original_dir}/stb/stb_image.h)
  if(NOT EXISTS ${header} AND EXISTS ${original_dir}/stb_image.h)
    set(header ${original_dir}/stb_image.h)
  endif()
  set(patch_file ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/stb_image.patch)
  set(out_dir ${CMAKE_BINARY_DIR}/stb-patched)
  set(work_dir ${CMAKE_BINARY_DIR}/stb-patched-work)
  if(NOT EXISTS ${header})
    message(FATAL_ERROR "halvex: ${header} not found")
  endif()
  find_program(HALVEX_PATCH_PROGRAM patch REQUIRED)

  file(REMOVE_RECURSE ${work_dir})
  file(MAKE_DIRECTORY ${work_dir})
  # Through the symbolic link, so the copy is a file of its own.
  file(REAL_PATH ${header} real_header)
  file(COPY_FILE ${real_header} ${work_dir}/stb_image.h)
  execute_process(
    COMMAND ${HALVEX_PATCH_PROGRAM} --batch --forward --fuzz=0 --no-backup-if-mismatch
            --reject-file=- -i ${patch_file} ${work_dir}/stb_image.h
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "halvex: cmake/stb_image.patch does not apply to ${header}; "
                        "the decoder fixes must be redone for this stb_image:\n${output}")
  endif()

  # Only a changed result touches the file, so configuring again rebuilds nothing.
  file(MAKE_DIRECTORY ${out_dir}/stb)
  file(COPY_FILE ${work_dir}/stb_image.h ${out_dir}/stb/stb_image.h ONLY_IF_DIFFERENT)
  file(REMOVE_RECURSE ${work_dir})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${real_header} ${patch_file})
  set(${out_var} ${out_dir} PARENT_SCOPE)
endfunction()
