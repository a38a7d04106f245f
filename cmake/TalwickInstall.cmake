# Install rules shared by the programs and the documents, so that `cmake --install` and the
# Debian package lay out the same files the way Debian wants them.
include_guard(GLOBAL)
find_program(TALWICK_GZIP gzip REQUIRED)

# Installs `source` compressed as `name`.gz into `destination`. gzip -9n keeps no file
# name and no time stamp, so the same source always gives the same bytes.
function(talwick_install_gzipped source name destination)
  set(dir ${CMAKE_BINARY_DIR}/gzipped/${destination})
  set(gzipped ${dir}/${name}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${dir}/${name}
    COMMAND ${TALWICK_GZIP} -9nf ${dir}/${name}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "gzip_${destination}_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${gzipped})
  install(FILES ${gzipped} DESTINATION ${destination})
endfunction()

# A manual page such as doc/talwick.1, installed compressed into the man directory of its
# section.
function(talwick_install_man_page page)
  get_filename_component(name ${page} NAME)
  if(NOT name MATCHES "\\.([1-9])$")
    message(FATAL_ERROR "${page}: not a manual page of a numbered section")
  endif()
  talwick_install_gzipped(${page} ${name} ${CMAKE_INSTALL_MANDIR}/man${CMAKE_MATCH_1})
endfunction()

# A program, installed into `destination`. Stripping (`cmake --install --strip`, and cpack
# with CPACK_STRIP_FILES) also drops the sections strip alone leaves: the compiler's
# .comment, which the C runtime's start files bring in, and .note.
# A program installed anywhere but the bin directory is a helper that users do not run
# themselves; its name is kept in the global property TALWICK_HELPERS.
function(talwick_install_program target destination)
  install(TARGETS ${target} RUNTIME DESTINATION ${destination})
  if(NOT destination STREQUAL CMAKE_INSTALL_BINDIR)
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
      set(name ${target})
    endif()
    set_property(GLOBAL APPEND PROPERTY TALWICK_HELPERS ${name})
  endif()
  if(IS_ABSOLUTE "${destination}")
    set(installed "\$ENV{DESTDIR}${destination}/$<TARGET_FILE_NAME:${target}>")
  else()
    set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>")
  endif()
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"${installed}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endfunction()
