#pragma once
// A file the build made, found from the folder of the running test program:
// the build gives each such path relative to that folder (varnel_built_path
// in tests/CMakeLists.txt), and the kit (make test-kit) keeps the build's
// layout, so the same path holds in the build folder and wherever the kit
// was unpacked. No folder of the build machine is compiled in.
#include <string>

// `relative`: UTF-8, with forward slashes. The answer is a full Windows path
// with backslashes and without "." or ".." in it.
std::wstring BuiltFile(const char* relative);
