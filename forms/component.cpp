#include "component.h"

#include <algorithm>
#include <utility>

TComponent::TComponent(TComponent* owner, std::wstring name) : FOwner(owner), FName(std::move(name)) {
  if (FOwner) FOwner->FComponents.emplace_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  // Gone from the list already when the owner destroys it; still there when
  // a constructor threw, or when anything else deletes it.
  if (!FOwner) return;
  std::vector<std::unique_ptr<TComponent>>& siblings = FOwner->FComponents;
  const auto self = std::find_if(siblings.begin(), siblings.end(),
                                 [this](const auto& owned) { return owned.get() == this; });
  if (self != siblings.end()) {
    static_cast<void>(self->release());
    siblings.erase(self);
  }
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    std::unique_ptr<TComponent> last = std::move(FComponents.back());
    FComponents.pop_back();
    last.reset();
  }
}
