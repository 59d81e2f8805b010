# Warnings for the project's own targets. tixo_apply_warnings(target)
add_library(tixo_warnings INTERFACE)
target_compile_options(tixo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Woverloaded-virtual
  -Wno-restrict  # GCC 12 reports false -Wrestrict in std::string code
)
if(TIXO_WERROR)
  target_compile_options(tixo_warnings INTERFACE -Werror)
endif()
if(TIXO_SANITIZE)
  # The sanitizers make these GCC 12 flow warnings noisy and unreliable.
  target_compile_options(tixo_warnings INTERFACE
    -Wno-maybe-uninitialized -Wno-stringop-overflow -Wno-array-bounds)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# Debug information compressed in objects and binaries: a test build is about
# half the size on disk, and debuggers read it as before.
add_compile_options($<$<CONFIG:Debug>:-gz>)
add_link_options($<$<CONFIG:Debug>:-gz>)
