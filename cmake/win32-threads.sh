#!/bin/sh
# Compiler and linker launcher for the program itself: runs the win32-thread
# sibling of the -posix MinGW-w64 driver that CMake hands it, so that the exe
# links libstdc++ built on Win32's own threads and no winpthread. Any other
# command runs as it is.
driver=$1
shift
case $driver in
  *-posix) exec "${driver%-posix}-win32" "$@" ;;
  *) exec "$driver" "$@" ;;
esac
