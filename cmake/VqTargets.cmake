# Project-wide helpers: one library per group of folders, one test program per test folder.

set(VQ_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)

# vq_add_library(NAME DIRS dir... [EXCLUDE regex...] [LINKS ...] [PRIVATE_LINKS ...]):
# a static library of every source under the given folders.
function(vq_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;LINKS;PRIVATE_LINKS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h
         ${PROJECT_SOURCE_DIR}/${dir}/*.qrc)
    list(APPEND sources ${found})
  endforeach()
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${excluded}")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VQ_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()

# vq_add_subfolders(DIR [EXCLUDE_FROM_ALL]): adds every direct subfolder of DIR that has a
# CMakeLists.txt; with EXCLUDE_FROM_ALL their targets are built only where something needs them.
function(vq_add_subfolders dir)
  file(GLOB children LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/${dir}/*)
  foreach(child IN LISTS children)
    if(EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child} ${ARGN})
    endif()
  endforeach()
endfunction()

# vq_add_test_suite(NAME [LINKS ...] [RESOURCE_LOCK lock] [TIMEOUT s]): one GoogleTest program
# of every source in the calling folder, each test case registered with CTest and labelled with
# NAME (ctest -L/-LE pick whole suites); a suite named in VQ_SKIPPED_TEST_SUITES is not built. Tests that bind the fixed ports of the host and its
# peers take RESOURCE_LOCK fixed_ports.
function(vq_add_test_suite name)
  if(name IN_LIST VQ_SKIPPED_TEST_SUITES)
    return()
  endif()
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK;TIMEOUT" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${VQ_WARNINGS})
  target_link_libraries(${name} PRIVATE vq_test_support ${ARG_LINKS})
  vq_use_precompiled_header_set(${name} vq_test_precompiled_headers)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(props TIMEOUT ${ARG_TIMEOUT} LABELS ${name})
  if(ARG_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
