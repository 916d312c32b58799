# VQ_SANITIZE builds everything with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer; scripts/test --sanitize uses it in its own build folder.
option(VQ_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VQ_SANITIZE)
  # Any undefined behaviour stops the program, so a test cannot pass over it.
  set(VQ_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  add_compile_options(${VQ_SANITIZER_FLAGS})
  # Light optimisation and line tables, which is what the reports need: quicker to build.
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  add_link_options(${VQ_SANITIZER_FLAGS})
endif()
