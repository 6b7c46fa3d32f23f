#pragma once
// The existence test ("a file, not a directory, is there; links are
// followed"), split into the decision and the three file-system calls it asks
// about, so that every branch can be driven by recorded answers.
#include <windows.h>

#include <string>

struct TAttributeAnswer {
  bool Succeeded = false;
  DWORD Attributes = 0;  // valid when Succeeded
  DWORD Error = 0;       // valid when !Succeeded
};

struct TFindAnswer {
  bool Found = false;
  DWORD Attributes = 0;  // of the entry found
};

struct TOpenAnswer {
  bool Succeeded = false;
  DWORD Error = 0;  // valid when !Succeeded
};

class IFileProbe {
public:
  virtual TAttributeAnswer QueryAttributes(const std::wstring& path) = 0;
  virtual TFindAnswer FindEntry(const std::wstring& path) = 0;
  virtual TOpenAnswer OpenForReading(const std::wstring& path) = 0;

protected:
  ~IFileProbe() = default;
};

// GetFileAttributesW, FindFirstFileW and CreateFileW; every handle is closed
// before the answer is returned.
class TSystemFileProbe final : public IFileProbe {
public:
  TAttributeAnswer QueryAttributes(const std::wstring& path) override;
  TFindAnswer FindEntry(const std::wstring& path) override;
  TOpenAnswer OpenForReading(const std::wstring& path) override;
};

// probe is asked about fullPath in "\\?\" form at every length, when it names
// a drive or a server (see extended_path.h); the path is full and canonical,
// as GetModuleFileNameW gives it, so it needs none of the plain form's
// normalisation.
bool FileExists(const std::wstring& fullPath, IFileProbe& probe);
