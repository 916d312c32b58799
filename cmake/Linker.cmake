# lld links the test programs several times faster than the system's default linker.
find_program(VQ_LLD ld.lld)
if(VQ_LLD)
  add_link_options(-fuse-ld=lld)
endif()
