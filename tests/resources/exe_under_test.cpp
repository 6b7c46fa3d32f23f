#include "exe_under_test.h"

#include "built_file.h"

#if !defined(VARNEL_EXE_PATH) || !defined(VARNEL_MANIFEST_PATH)
#error "VARNEL_EXE_PATH and VARNEL_MANIFEST_PATH must name the built program and its manifest"
#endif

std::wstring ExeUnderTest() { return BuiltFile(VARNEL_EXE_PATH); }

std::wstring ManifestSource() { return BuiltFile(VARNEL_MANIFEST_PATH); }
