# Helpers that keep every folder's CMakeLists.txt to a line or two.
#
# vn_module(<target> DEPS <libs...> [PUBLIC_HEADER])
#   A static library of every *.cc in the calling folder (none: an interface
#   library), compiled position independent and with hidden symbols so that
#   the shared library exports only the entry points. It and its users
#   include the tree's headers as "folder/header.h" (the source root);
#   PUBLIC_HEADER adds include/ for a layer whose headers use
#   velnar/vnsearch.h.
#
# vn_test_folder(<folder> DEPS <libs...>)
#   One GoogleTest executable `<folder>_tests` of every *_test.cc in
#   tests/<folder> (for a sub-folder "a/b": `a_b_tests`), registered
#   with CTest. The source directory is compiled in (VN_SOURCE_DIR,
#   tests/support/source_dir.h), so the executable also runs on its own
#   from any directory; CTest's environment overrides it. It links the
#   test build of the platform stand-ins (VN_TEST_HOOKS, platform/).

function(vn_module name)
  cmake_parse_arguments(M "PUBLIC_HEADER" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  set(dirs ${PROJECT_SOURCE_DIR})
  if(M_PUBLIC_HEADER)
    list(APPEND dirs ${PROJECT_SOURCE_DIR}/include)
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${dirs})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${dirs})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

function(vn_test_folder folder)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/tests/${folder}/*_test.cc)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" exe "${folder}_tests")
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${T_DEPS} vn_test_support
                        GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${exe} PRIVATE VN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                        ${CMAKE_BINARY_DIR}/tests VN_TEST_HOOKS ON)
  add_test(NAME ${exe} COMMAND ${exe})
  set_tests_properties(${exe} PROPERTIES
    ENVIRONMENT "VN_TEST_TMPDIR=${CMAKE_BINARY_DIR}/test-tmp;VN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
