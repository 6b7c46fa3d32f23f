#pragma once
// Ownership between the application, its forms and their controls: an owner
// destroys what it owns, in reverse order of creation.
#include <cstddef>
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
  // A non-null owner takes ownership of the new component at once. Should a
  // derived constructor throw, this base's destructor still runs and takes
  // the component back from its owner, which never sees it again.
  explicit TComponent(TComponent* owner, std::wstring name = std::wstring());
  ~TComponent() override;

  const std::wstring& Name() const { return FName; }
  std::size_t ComponentCount() const { return FComponents.size(); }

  // Destroys the owned components, newest first.
  void DestroyComponents();

private:
  TComponent* FOwner;
  std::wstring FName;
  std::vector<std::unique_ptr<TComponent>> FComponents;
};
