# Objects come from ccache when it is installed. Its keys leave out where the checkout lies: paths
# under the source root are taken relative to it and the build folder is not hashed, so a fresh
# clone in another folder (as CI makes) reuses the objects of earlier builds of the same sources.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # The precompiled headers are built just before the units that include them, so neither their
  # macros nor their times stop a unit from being cached; a unit hashes a set by the checksum
  # written beside it, not by reading the whole set again. A miss takes its headers from the
  # compiler's dependency file rather than from a second, preprocessing run.
  set(vq_compiler_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_NOHASHDIR=true CCACHE_DEPEND=true CCACHE_PCH_EXTSUM=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${vq_compiler_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${vq_compiler_launcher})
endif()
# Debug information and __FILE__ name the sources relative to the checkout, wherever it lies.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
