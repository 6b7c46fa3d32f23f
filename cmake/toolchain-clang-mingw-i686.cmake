# The same 32-bit Windows target built by clang (preset `clang`), on the
# MinGW-w64 GCC's headers, C runtime, libgcc and libstdc++, linked by lld.
# Everything but the compilers and the linker is as in the GCC toolchain:
# windres for the resources, the search paths, the emulator.
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-i686.cmake)

set(CMAKE_C_COMPILER   clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET   i686-w64-mingw32)
set(CMAKE_CXX_COMPILER_TARGET i686-w64-mingw32)

# Clang 14 finds the sysroot (/usr/i686-w64-mingw32) but not GCC's own
# folder: it takes the folder's name for a version number, and Debian's is
# "12-posix". The libstdc++ headers, crtbegin.o, libgcc and libstdc++ are
# found there by hand.
execute_process(COMMAND i686-w64-mingw32-g++-posix -print-libgcc-file-name
  OUTPUT_VARIABLE _varnel_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(_varnel_gcc_dir "${_varnel_libgcc}" DIRECTORY)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
  ${_varnel_gcc_dir}/include/c++ ${_varnel_gcc_dir}/include/c++/i686-w64-mingw32 ${_varnel_gcc_dir}/include/c++/backward)
# GCC for this target defines __GXX_TYPEINFO_EQUALITY_INLINE to 0, and
# libstdc++ was built so: type_info's operator== is its own, out of line.
# Clang leaves it undefined, and <typeinfo> then defines the operator inline
# in every object that compares types, which lld refuses beside libstdc++'s
# (the optimised builds inline it away; Debug does not).
string(APPEND CMAKE_CXX_FLAGS_INIT " -D__GXX_TYPEINFO_EQUALITY_INLINE=0")
# GCC's -posix driver links the POSIX threads library, which libstdc++'s
# std::mutex and std::thread are built on; clang's driver does not. lld
# searches every archive whatever its place on the command line. lld
# reserves 1 MiB for the main thread's stack and every thread started with
# the default, GNU ld 2 MiB: the programs get GNU ld's, as the shipped exe
# has it.
set(_varnel_link " -fuse-ld=lld -B${_varnel_gcc_dir} -L${_varnel_gcc_dir} -lpthread -Wl,--stack,2097152")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT "${_varnel_link}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT "${_varnel_link}")
string(APPEND CMAKE_MODULE_LINKER_FLAGS_INIT "${_varnel_link}")
