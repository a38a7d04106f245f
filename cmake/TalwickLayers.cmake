# The layers of src/, each with an include root of its own, and the lists of the build's
# files: every C++ file is named in a list, and the configuration fails on one that is not.
include_guard(GLOBAL)

# Notes `files` (relative to the current source directory) as named by a list of the build.
function(talwick_listed)
  foreach(file ${ARGN})
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    set_property(GLOBAL APPEND PROPERTY TALWICK_LISTED ${file})
  endforeach()
endfunction()

# Makes the include root `name`: a folder holding links to the given layers of src/ and to
# nothing else. Compiled with it, a file can include only those layers, however the
# include is spelled; `var` receives the folder.
function(talwick_include_root var name)
  set(root ${PROJECT_BINARY_DIR}/src/include/${name})
  file(REMOVE_RECURSE ${root})  # removes the links, never what they point to
  file(MAKE_DIRECTORY ${root})
  foreach(layer ${ARGN})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)
  endforeach()
  set(${var} ${root} PARENT_SCOPE)
endfunction()

# One layer, from its folder's CMakeLists.txt: the library of its SOURCES, linking the
# layers BELOW it; its TESTS (tests and their support, for the unit test program); its
# FUZZERS (each a program of a fuzzing build). All of them include only through the
# layer's root, which holds the layer itself and the layers below it. A path that climbs
# with ".." or starts at "/" would step past the root: a check built before the library
# fails on one.
function(talwick_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "BELOW;SOURCES;TESTS;FUZZERS")
  talwick_listed(${layer_SOURCES} ${layer_TESTS} ${layer_FUZZERS})
  talwick_include_root(root ${name} ${name} ${layer_BELOW})
  set_property(GLOBAL PROPERTY TALWICK_ROOT_${name} ${root})

  add_library(talwick_${name} STATIC ${layer_SOURCES})
  target_include_directories(talwick_${name} PRIVATE ${root})
  foreach(below ${layer_BELOW})
    target_link_libraries(talwick_${name} PUBLIC talwick_${below})
  endforeach()

  set(files ${layer_SOURCES} ${layer_TESTS} ${layer_FUZZERS})
  list(TRANSFORM files PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  string(JOIN "," file_list ${files})
  set(script ${PROJECT_SOURCE_DIR}/cmake/CheckIncludePaths.cmake)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/includes.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFILES=${file_list} -DSTAMP=${stamp} -P ${script}
    DEPENDS ${files} ${script}
    COMMENT "Checking the include paths of ${name}/"
    VERBATIM)
  add_custom_target(talwick_${name}_includes DEPENDS ${stamp})
  add_dependencies(talwick_${name} talwick_${name}_includes)

  if(TALWICK_TESTS AND layer_TESTS)
    add_library(talwick_${name}_tests OBJECT ${layer_TESTS})
    target_include_directories(talwick_${name}_tests PRIVATE ${root})
    target_link_libraries(talwick_${name}_tests PRIVATE talwick_${name} GTest::gtest
      PkgConfig::VTERM)
    target_compile_definitions(talwick_${name}_tests PRIVATE
      TALWICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_dependencies(talwick_${name}_tests talwick_${name}_includes)
    set_property(GLOBAL APPEND PROPERTY TALWICK_UNIT_TESTS talwick_${name}_tests)
  endif()

  if(TALWICK_FUZZ)
    foreach(source ${layer_FUZZERS})
      get_filename_component(fuzzer ${source} NAME_WE)
      add_executable(${fuzzer} ${source})
      target_include_directories(${fuzzer} PRIVATE ${root})
      target_link_libraries(${fuzzer} PRIVATE talwick_${name})
      target_link_options(${fuzzer} PRIVATE -fsanitize=fuzzer)
      # fuzz/run finds every fuzzer in the build's src/.
      set_target_properties(${fuzzer} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/src)
    endforeach()
  endif()
endfunction()

# A program whose `main` (relative to src/) is compiled with the include root of `layer`
# and linked with its library.
function(talwick_program target layer main)
  talwick_listed(${main})
  get_property(root GLOBAL PROPERTY TALWICK_ROOT_${layer})
  add_executable(${target} ${main})
  target_include_directories(${target} PRIVATE ${root})
  target_link_libraries(${target} PRIVATE talwick_${layer})
endfunction()

# Fails the configuration on any .cc or .h file under the given folders of the project
# that no list names, so that a new file is never left out of the build unseen. The
# folders are read again whenever a file comes or goes.
function(talwick_check_listed)
  get_property(listed GLOBAL PROPERTY TALWICK_LISTED)
  set(unlisted "")
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cc
      ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    foreach(file ${found})
      if(NOT file IN_LIST listed)
        file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${file})
        string(APPEND unlisted "\n  ${name}")
      endif()
    endforeach()
  endforeach()
  if(unlisted)
    message(FATAL_ERROR "Files no list of the build names (add each to the list of its "
      "folder's CMakeLists.txt):${unlisted}")
  endif()
endfunction()
