# Parsing the Qt and standard headers takes most of a unit's compile time, so they are precompiled
# once per build: one set for the app's libraries and everything built on them, one with the test
# headers for the test programs. Each set is built by a target of its own whose compile flags are
# those every user of the set has; a set is refused by a unit whose macros lack one of its own.

set(VQ_PRECOMPILED_HEADERS
  <QByteArray> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray>
  <QJsonDocument> <QJsonObject> <QLabel> <QList> <QObject> <QPointer> <QSettings> <QString>
  <QStringList> <QTemporaryDir> <QTimer> <QUrl> <QWidget>
  <algorithm> <chrono> <functional> <memory> <optional> <vector>)
set(VQ_TEST_PRECOMPILED_HEADERS ${VQ_PRECOMPILED_HEADERS} <QSignalSpy> <QTest> <gtest/gtest.h>)

# clang checks a precompiled set against the recorded paths and times of its headers, which the
# objects a shared cache brings from another checkout do not match: the fuzz build has none.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VQ_PRECOMPILE ON)
else()
  set(VQ_PRECOMPILE OFF)
endif()

# vq_add_precompiled_header_set(NAME HEADERS header... LINKS library...): the target NAME builds
# the set with the compile flags that LINKS give.
function(vq_add_precompiled_header_set name)
  if(NOT VQ_PRECOMPILE)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "HEADERS;LINKS" ${ARGN})
  # A target builds its set only along with a unit of its own.
  set(unit ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${unit} CONTENT "// The unit that has ${name} build its set.\n")
  add_library(${name} OBJECT ${unit})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  # The warning flags change predefined macros (-Wpedantic drops the ones of GNU extensions).
  target_compile_options(${name} PRIVATE ${VQ_WARNINGS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER
      "sh;${PROJECT_SOURCE_DIR}/cmake/compile-new-set.sh;${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()

  # The compiler cache hashes a set by this checksum of its content, written before any unit that
  # uses the set is compiled: hashing the set itself, some 200 MB, for every unit costs as much as
  # a cached unit saves.
  set(set_file ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.dir/cmake_pch.hxx.gch)
  add_custom_command(OUTPUT ${set_file}.sum
    COMMAND sh -c "sha256sum < \"$1\" > \"$1.sum\"" checksum ${set_file}
    DEPENDS ${name} ${set_file}
    COMMENT "Checksum of the precompiled set ${name}"
    VERBATIM)
  add_custom_target(${name}_checksum DEPENDS ${set_file}.sum)
endfunction()

# vq_use_precompiled_header_set(TARGET SET): TARGET, whose compile flags include those of SET's
# libraries, uses SET.
function(vq_use_precompiled_header_set target set)
  if(VQ_PRECOMPILE)
    target_precompile_headers(${target} REUSE_FROM ${set})
    add_dependencies(${target} ${set}_checksum)
  endif()
endfunction()

# Whether TARGET is vq_platform or built on it, through any of its link libraries.
function(vq_is_built_on_platform target result)
  set(found FALSE)
  if(target STREQUAL "vq_platform")
    set(found TRUE)
  else()
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(TARGET ${link} AND NOT link MATCHES "::")
        vq_is_built_on_platform(${link} found)
      endif()
      if(found)
        break()
      endif()
    endforeach()
  endif()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# vq_use_precompiled_header_set_in(SET DIR...): every program and library of the folders and
# their subfolders that is built on vq_platform and has no set yet uses SET.
function(vq_use_precompiled_header_set_in set)
  if(NOT VQ_PRECOMPILE)
    return()
  endif()
  foreach(dir IN LISTS ARGN)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(own_set ${target} PRECOMPILE_HEADERS)
      get_target_property(used_set ${target} PRECOMPILE_HEADERS_REUSE_FROM)
      if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$" AND NOT own_set AND NOT used_set)
        vq_is_built_on_platform(${target} built_on_platform)
        if(built_on_platform)
          vq_use_precompiled_header_set(${target} ${set})
        endif()
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    vq_use_precompiled_header_set_in(${set} ${subdirs})
  endforeach()
endfunction()
