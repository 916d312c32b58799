# The fuzz build: clang's libFuzzer with the address and undefined-behaviour sanitizers over the
# project's own code. Qt and the other libraries stay as the machine has them.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "VARNOQUILL_FUZZ needs clang (scripts/fuzz configures clang-15)")
endif()
# Light optimisation and line tables only, quicker to build; assertions stay on.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only")
add_compile_definitions(QT_FORCE_ASSERTS)
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
