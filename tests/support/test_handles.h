#pragma once
// Owners of the handle kinds that only the tests open, in the shape of
// base/unique_handle.h.
#include <windows.h>

#include "unique_handle.h"

// For LoadLibraryExW, including modules mapped only as data files.
struct TModuleTraits {
  using type = HMODULE;
  static HMODULE Invalid() noexcept { return nullptr; }
  static void Close(HMODULE h) noexcept { ::FreeLibrary(h); }
};
using TModuleHandle = TUnique<TModuleTraits>;

// For icons made with CreateIconFromResourceEx; not for shared ones from LoadIconW.
struct TIconTraits {
  using type = HICON;
  static HICON Invalid() noexcept { return nullptr; }
  static void Close(HICON h) noexcept { ::DestroyIcon(h); }
};
using TIconHandle = TUnique<TIconTraits>;

// CreateActCtxW fails with INVALID_HANDLE_VALUE, not null.
struct TActCtxTraits {
  using type = HANDLE;
  static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) noexcept { ::ReleaseActCtx(h); }
};
using TActCtxHandle = TUnique<TActCtxTraits>;
