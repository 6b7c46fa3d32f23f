#include "resource_text.h"

#include <windows.h>

#include "layout.h"

std::wstring LoadResourceText(const std::wstring& name) {
  const HMODULE module = ::GetModuleHandleW(nullptr);
  // Resource data lives as long as the module: nothing to free.
  const HRSRC info = ::FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  const HGLOBAL data = info ? ::LoadResource(module, info) : nullptr;
  const void* bytes = data ? ::LockResource(data) : nullptr;
  if (!bytes) throw TLayoutError("the exe has no layout resource " + Utf8(name));
  return LayoutTextFromUtf8(std::string_view(static_cast<const char*>(bytes), ::SizeofResource(module, info)));
}
