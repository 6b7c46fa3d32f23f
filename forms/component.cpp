#include "component.h"

#include <utility>

TComponent::TComponent(TComponent* owner, std::wstring name) : FName(std::move(name)) {
  if (owner) owner->FComponents.emplace_back(this);
}

TComponent::~TComponent() { DestroyComponents(); }

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    std::unique_ptr<TComponent> last = std::move(FComponents.back());
    FComponents.pop_back();
    last.reset();
  }
}
