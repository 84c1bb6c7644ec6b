# Shared build helpers: warnings are errors in our own code only.
function(quorvin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-error=deprecated-declarations)
  # GCC 12 at -O2/-O3 raises false -Wrestrict alarms inside std::string's own copies.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  # The fuzz build is the one clang build: its own warnings are shown, not fatal.
  if(QUORVIN_FUZZ)
    target_compile_options(${target} PRIVATE -Wno-error)
  endif()
endfunction()

# quorvin_library(<name> SOURCES ... [DEPS ...]) : one static library per source folder.
function(quorvin_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  quorvin_warnings(${name})
  # Recorded for the layer check: the folder is the library; what it links says what it may
  # include.
  set_property(GLOBAL APPEND PROPERTY QUORVIN_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY QUORVIN_FOLDER_${name} ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# A test that fails when a library's files include a header of a library it does not depend
# on (directly or through its DEPS). The graph is written once every library is declared.
function(quorvin_layer_test)
  set(graph ${PROJECT_BINARY_DIR}/quorvin-layers.cmake)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _quorvin_write_layers)
  add_test(NAME layers
    COMMAND ${CMAKE_COMMAND} -DGRAPH=${graph} -DSOURCE_ROOT=${PROJECT_SOURCE_DIR}/src
            -P ${PROJECT_SOURCE_DIR}/cmake/LayerCheck.cmake)
  set_tests_properties(layers PROPERTIES TIMEOUT 60 LABELS "layers")
endfunction()

function(_quorvin_write_layers)
  set(graph ${PROJECT_BINARY_DIR}/quorvin-layers.cmake)
  get_property(libraries GLOBAL PROPERTY QUORVIN_LIBRARIES)
  set(text "set(LIBRARIES \"${libraries}\")\n")
  foreach(lib IN LISTS libraries)
    get_property(folder GLOBAL PROPERTY QUORVIN_FOLDER_${lib})
    # Whatever was linked to it, by quorvin_library's DEPS or later target_link_libraries.
    get_target_property(deps ${lib} LINK_LIBRARIES)
    if(NOT deps)
      set(deps "")
    endif()
    string(APPEND text "set(FOLDER_${lib} \"${folder}\")\nset(DEPS_${lib} \"${deps}\")\n")
  endforeach()
  file(WRITE ${graph} "${text}")
endfunction()

# Beside the programs of the current folder: the source tree's resources folder, which only a
# program run from the build tree falls back to. It is never installed, and the path is never
# compiled into a program.
function(quorvin_source_tree_marker)
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/quorvin-source-tree
       CONTENT "${PROJECT_SOURCE_DIR}/resources\n")
endfunction()

# quorvin_test(<name> SOURCES ... [DEPS ...] [LABELS ...]) : one GoogleTest binary, headless.
function(quorvin_test name)
  cmake_parse_arguments(ARG "XCB" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # XCB: the binary starts an Xvfb of its own and runs on it (tests/support/XcbTestMain.cpp).
  set(main quorvin_testsupport)
  if(ARG_XCB)
    set(main quorvin_xcbtestsupport)
  endif()
  quorvin_source_tree_marker()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${main} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  quorvin_warnings(${name})
  # Only a hang is caught: under a loaded machine the longest binaries take two minutes.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  # 77: the binary could try none of its tests (tests/support/SkipCode.h).
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} SKIP_RETURN_CODE 77
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUORVIN_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    LABELS "${ARG_LABELS}")
endfunction()
