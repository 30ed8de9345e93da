# Project-wide warning and sanitizer flags, applied through an interface target
# so that third-party code found on the system is not affected.
add_library(tapband_flags INTERFACE)
target_compile_options(tapband_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wno-unused-parameter
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
if(TAPBAND_WERROR)
  target_compile_options(tapband_flags INTERFACE -Werror)
endif()
if(TAPBAND_SANITIZE)
  target_compile_options(tapband_flags INTERFACE -fsanitize=${TAPBAND_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(tapband_flags INTERFACE -fsanitize=${TAPBAND_SANITIZE})
endif()
