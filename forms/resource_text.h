#pragma once
#include <string>

// The text of the exe's RCDATA resource of that name, stored as UTF-8.
// A missing resource is a TLayoutError.
std::wstring LoadResourceText(const std::wstring& name);
