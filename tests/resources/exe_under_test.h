#pragma once
// Where the built program lies, and a copy of the manifest source it was
// built from, as Windows paths.
#include <string>

std::wstring ExeUnderTest();
std::wstring ManifestSource();
