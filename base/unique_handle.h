#pragma once
// One move-only owner for every kind of Windows handle. Each kind is a traits
// struct naming its handle type, its empty value and its close function.
#include <windows.h>

#include <utility>

template <typename Traits>
class TUnique {
public:
  using type = typename Traits::type;

  TUnique() noexcept = default;
  explicit TUnique(type h) noexcept : FHandle(h) {}
  TUnique(TUnique&& other) noexcept : FHandle(other.Release()) {}
  TUnique& operator=(TUnique&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  TUnique(const TUnique&) = delete;
  TUnique& operator=(const TUnique&) = delete;
  ~TUnique() { Reset(); }

  type Get() const noexcept { return FHandle; }
  bool Valid() const noexcept { return FHandle != Traits::Invalid(); }
  explicit operator bool() const noexcept { return Valid(); }

  type Release() noexcept { return std::exchange(FHandle, Traits::Invalid()); }

  // Closing must not disturb a caller that is about to read GetLastError.
  void Reset(type h = Traits::Invalid()) noexcept {
    const type old = std::exchange(FHandle, h);
    if (old != Traits::Invalid()) {
      const DWORD saved = ::GetLastError();
      Traits::Close(old);
      ::SetLastError(saved);
    }
  }

private:
  type FHandle = Traits::Invalid();
};

// INVALID_HANDLE_VALUE, not null, marks failure for CreateFileW.
struct TFileTraits {
  using type = HANDLE;
  static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) noexcept { ::CloseHandle(h); }
};
using TFileHandle = TUnique<TFileTraits>;

// Null marks "no handle" for process and thread handles.
struct THandleTraits {
  using type = HANDLE;
  static HANDLE Invalid() noexcept { return nullptr; }
  static void Close(HANDLE h) noexcept { ::CloseHandle(h); }
};
using THandle = TUnique<THandleTraits>;

struct TFindTraits {
  using type = HANDLE;
  static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) noexcept { ::FindClose(h); }
};
using TFindHandle = TUnique<TFindTraits>;
