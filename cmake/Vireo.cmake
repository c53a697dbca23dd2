# Warnings for the project's own code (third-party headers come in as system headers).
add_library(vireo_warnings INTERFACE)
target_compile_options(vireo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)
if(NOT VIREO_FUZZ)  # the fuzz build uses clang, whose warnings differ; it is not the gate
  target_compile_options(vireo_warnings INTERFACE -Werror)
endif()

# The build tree's resources folder: built-in resources the build makes or copies (the
# font), read along with the source tree's resources by programs run from the build tree.
set(VIREO_BUILD_RESOURCES ${CMAKE_BINARY_DIR}/resources)

# vireo_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One static library per folder; headers are included as "folder/Header.h" from the root.
function(vireo_library target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS} vireo_warnings)
endfunction()

# vireo_test(<target> [THREADS] SOURCES ... [DEPS ...])
# One GoogleTest executable per tested folder, registered with CTest as a whole. THREADS
# marks tests of code that runs worker threads: they also run under ThreadSanitizer (the
# tsan preset builds only those, through the vireo_thread_tests target).
if(NOT TARGET vireo_thread_tests)
  add_custom_target(vireo_thread_tests)
  add_custom_target(vireo_tests)  # every test program (and what they run), for the sanitizer build
endif()
# EACH registers every test of the program with CTest on its own (found after the build), so
# slow tests that mostly wait (programs run in real time) run side by side.
function(vireo_test target)
  cmake_parse_arguments(A "THREADS;EACH" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  # main comes from vireo_test_support (tests/support/TestMain.cpp).
  target_link_libraries(${target} PRIVATE ${A_DEPS} vireo_test_support GTest::gmock vireo_warnings)
  add_dependencies(vireo_tests ${target})
  if(A_EACH)
    include(GoogleTest)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "VIREO_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
    return()
  endif()
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "VIREO_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
  if(A_THREADS)
    set_tests_properties(${target} PROPERTIES LABELS threads)
    add_dependencies(vireo_thread_tests ${target})
  endif()
endfunction()

# vireo_bench(<target> SOURCES ... [DEPS ...])
function(vireo_bench target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_DEPS} benchmark::benchmark vireo_warnings)
endfunction()

# Adds every direct sub-folder that has a CMakeLists.txt, in name order, so a new subsystem
# needs no edit of its parent folder.
# VIREO_SKIP_FOLDERS (a list of paths from the root) leaves folders out of a build tree.
set(VIREO_SKIP_FOLDERS "" CACHE STRING "Folders (paths from the root) to leave out of the build")
function(vireo_add_subfolders)
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT entries)
  file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(e ${entries})
    set(path "${here}/${e}")
    string(REGEX REPLACE "^/" "" path "${path}")
    if(path IN_LIST VIREO_SKIP_FOLDERS)
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${e} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${e}/CMakeLists.txt)
      add_subdirectory(${e})
    endif()
  endforeach()
endfunction()

# vireo_fuzz(<target> SOURCES ... [DEPS ...] [CORPUS dir])
# A libFuzzer target (fuzz preset, clang only); ./run test runs each one briefly.
if(NOT TARGET vireo_fuzzers)
  add_custom_target(vireo_fuzzers)
endif()
function(vireo_fuzz target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT VIREO_FUZZ)
    return()
  endif()
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_DEPS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  add_dependencies(vireo_fuzzers ${target})
endfunction()
