# Dozens of test programs link the same large static libraries; lld links
# them several times faster than the default linker. Without it the default
# one is used.
option(TAPBAND_USE_LLD "Link with lld when the compiler can" ON)
if(TAPBAND_USE_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld TAPBAND_HAVE_LLD)
  if(TAPBAND_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
