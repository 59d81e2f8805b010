# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (package
# g++-mingw-w64-x86-64; its win32 thread model, as the host needs no
# std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TIXO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TIXO_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${TIXO_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${TIXO_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TIXO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
