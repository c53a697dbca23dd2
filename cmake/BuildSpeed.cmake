# What keeps builds and rebuilds short: lld as the linker, one precompiled header for the
# standard library, GLM and fmt, and ccache set up so that it still hits with that header.
option(VIREO_PCH "Compile the common headers once (cmake/pch/Precompiled.h) for every target" ON)

# lld links the many test programs several times faster than GNU ld (a change in a core
# library relinks all of them).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VIREO_HAVE_LLD)
if(VIREO_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # With a precompiled header ccache needs these sloppiness flags (the header's own
  # definitions and time stamps), and GCC must pass the header on to ccache's preprocessing.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
  if(VIREO_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fpch-preprocess)
  elseif(VIREO_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-Xclang -fno-pch-timestamp)
  endif()
endif()

# GCC (12, here) drops the standard library's own warning suppressions when its headers come
# from a precompiled header, so inlined std::string code reports false -Warray-bounds and
# -Wstringop-* errors at -O2. The sanitizer builds still check bounds at run time.
if(VIREO_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()

# The header is compiled once, by vireo_pch, with the definitions every target sees
# through the core library; vireo_precompile_all() makes every target reuse it.
if(VIREO_PCH)
  add_library(vireo_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch/Precompiled.cpp)
  target_link_libraries(vireo_pch PRIVATE fmt::fmt glm::glm vireo_warnings)
  # as vireo_engine_core sets them for everything above it
  target_compile_definitions(vireo_pch PRIVATE GLM_ENABLE_EXPERIMENTAL GLM_FORCE_SILENT_WARNINGS)
  target_precompile_headers(vireo_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch/Precompiled.h)
  # The test programs' header adds GoogleTest, which nearly every test file includes.
  add_library(vireo_test_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch/Precompiled.cpp)
  target_link_libraries(vireo_test_pch PRIVATE fmt::fmt glm::glm GTest::gtest vireo_warnings)
  target_compile_definitions(vireo_test_pch PRIVATE GLM_ENABLE_EXPERIMENTAL GLM_FORCE_SILENT_WARNINGS)
  target_precompile_headers(vireo_test_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch/Precompiled.h <gtest/gtest.h>)
endif()

# Whether `target` links `lib`, directly or through other targets of the tree.
function(vireo_links_to target lib out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(libs AND lib IN_LIST libs)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(libs)
      list(APPEND todo ${libs})
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Called once, after every folder is added: each library and program of the project's own
# code that builds on the core library uses the precompiled header. Its compile options and
# definitions must match vireo_pch's: the warnings (-Wpedantic, for one, changes what the
# compiler predefines) and the fmt and GLM definitions that come with the core library;
# everything else is set for the whole tree. Test programs use the header with GoogleTest.
function(vireo_precompile_all)
  if(NOT VIREO_PCH)
    return()
  endif()
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(sub DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${sub})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      get_target_property(libs ${t} LINK_LIBRARIES)
      if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$" OR NOT "vireo_warnings" IN_LIST libs)
        continue()
      endif()
      vireo_links_to(${t} vireo_engine_core core)
      if("GTest::gtest_main" IN_LIST libs)
        target_precompile_headers(${t} REUSE_FROM vireo_test_pch)
      elseif(core OR t STREQUAL "vireo_engine_core")
        target_precompile_headers(${t} REUSE_FROM vireo_pch)
      endif()
    endforeach()
  endwhile()
endfunction()
