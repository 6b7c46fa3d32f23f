#include "path_call.h"

std::optional<std::wstring> PathFromCall(TPathCall call, const std::wstring& path) {
  // Asked with too small a buffer it answers the size it needs; the answer
  // can grow if a folder is renamed in between.
  DWORD size = call(path.c_str(), nullptr, 0);
  for (int attempt = 0; attempt < 3 && size != 0; ++attempt) {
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
