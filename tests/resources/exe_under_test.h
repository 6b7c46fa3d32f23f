#pragma once
// Where the built program lies, and the manifest source it was built from,
// as Windows paths.
#include <string>

std::wstring ExeUnderTest();
std::wstring ManifestSource();
