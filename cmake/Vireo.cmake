# Warnings for the project's own code (third-party headers come in as system headers).
add_library(vireo_warnings INTERFACE)
target_compile_options(vireo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)

# vireo_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One static library per folder; headers are included as "folder/Header.h" from the root.
function(vireo_library target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS} vireo_warnings)
endfunction()

# vireo_test(<target> SOURCES ... [DEPS ...])
# One GoogleTest executable per tested folder, registered with CTest as a whole.
function(vireo_test target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_DEPS} vireo_test_support GTest::gmock GTest::gtest_main vireo_warnings)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "VIREO_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
endfunction()

# vireo_bench(<target> SOURCES ... [DEPS ...])
function(vireo_bench target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_DEPS} benchmark::benchmark vireo_warnings)
endfunction()
