#include "path_call.h"

#include "checked.h"

std::optional<std::wstring> PathFromCall(TPathCall call, const std::wstring& path) {
  // Every call walks the path on disk, so the first one is given room for any
  // path of the plain form's length, and more only when it says it needs
  // more; the answer can still grow if a folder is renamed in between.
  DWORD size = static_cast<DWORD>(CheckedAdd(path.size() > MAX_PATH ? path.size() : MAX_PATH, 1));
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::wstring buffer(size, L'\0');
    const DWORD written = call(path.c_str(), buffer.data(), size);
    if (written == 0) return std::nullopt;
    if (written < size) {
      buffer.resize(written);
      return buffer;
    }
    size = written;
  }
  return std::nullopt;
}
