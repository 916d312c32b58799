# VQ_SANITIZE builds everything with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer; scripts/test --sanitize uses it in its own build folder.
option(VQ_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VQ_SANITIZE)
  # Any undefined behaviour stops the program, so a test cannot pass over it.
  set(VQ_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  add_compile_options(${VQ_SANITIZER_FLAGS})
  add_link_options(${VQ_SANITIZER_FLAGS})
endif()
