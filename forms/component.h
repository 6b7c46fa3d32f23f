#pragma once
// Ownership between the application, its forms and their controls: an owner
// destroys what it owns, in reverse order of creation.
#include <memory>
#include <string>
#include <vector>

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

class TComponent : public TObject {
public:
  // A non-null owner takes ownership of the new component at once.
  explicit TComponent(TComponent* owner, std::wstring name = std::wstring());
  ~TComponent() override;

  const std::wstring& Name() const { return FName; }

  // Destroys the owned components, newest first.
  void DestroyComponents();

private:
  std::wstring FName;
  std::vector<std::unique_ptr<TComponent>> FComponents;
};
