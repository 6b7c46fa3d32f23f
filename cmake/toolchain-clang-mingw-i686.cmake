# The same 32-bit Windows target built by clang (preset `clang`), on the
# MinGW-w64 GCC's headers, C runtime, libgcc and libstdc++, linked by lld.
# Only the compiler and the linker differ from toolchain-mingw-i686.cmake:
# resources, the emulator and GoogleTest are set up the same way.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER   clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET   i686-w64-mingw32)
set(CMAKE_CXX_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_RC_COMPILER  i686-w64-mingw32-windres)

# Clang 14 finds the sysroot (/usr/i686-w64-mingw32) but not GCC's own
# folder: it takes the folder's name for a version number, and Debian's is
# "12-posix". The libstdc++ headers, crtbegin.o, libgcc and libstdc++ are
# found there by hand.
execute_process(COMMAND i686-w64-mingw32-g++-posix -print-libgcc-file-name
  OUTPUT_VARIABLE _varnel_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(_varnel_gcc_dir "${_varnel_libgcc}" DIRECTORY)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
  ${_varnel_gcc_dir}/include/c++ ${_varnel_gcc_dir}/include/c++/i686-w64-mingw32 ${_varnel_gcc_dir}/include/c++/backward)
# GCC's -posix driver links the POSIX threads library, which libstdc++'s
# std::mutex and std::thread are built on; clang's driver does not. lld
# searches every archive whatever its place on the command line.
set(_varnel_link " -fuse-ld=lld -B${_varnel_gcc_dir} -L${_varnel_gcc_dir} -lpthread")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT "${_varnel_link}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT "${_varnel_link}")
string(APPEND CMAKE_MODULE_LINKER_FLAGS_INIT "${_varnel_link}")

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

get_filename_component(_varnel_wine_in_slot "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-in-slot.sh" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR bash "${_varnel_wine_in_slot}")
