#pragma once
// Where the built program lies, as a Windows path.
#include <string>

std::wstring ExeUnderTest();
