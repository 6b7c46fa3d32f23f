# Cross build for 32-bit Windows with Debian's MinGW-w64 toolchain.
# The -posix compilers, for the program and the tests alike: GoogleTest uses
# std::mutex, which the win32-thread variants lack.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER   i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Lets CTest and test discovery run the target's executables, each test
# under Wine in the slot (display, prefix, wineserver) that CTest gave it.
get_filename_component(_varnel_wine_in_slot "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-in-slot.sh" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR bash "${_varnel_wine_in_slot}")
