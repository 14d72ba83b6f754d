#include "platform/model/BuiltWhenShown.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace nf {

void BuiltWhenShown::OnEnable() {
  if (built_) return;
  built_ = true;
  const GameObject* from = parts.get();
  if (!from) return;
  // Copies of the children rather than of the template's root, so that the parts sit where the
  // template places them under this object and keep the names that animations reach them by.
  const Transform& root = from->transform();
  for (int i = 0; i < root.childCount(); ++i)
    Instantiate(root.GetChild(i)->gameObject(), &transform());
}

void BuiltWhenShown::Describe(TypeBuilder<BuiltWhenShown>& b) {
  NF_FIELD(b, parts).Required();
  NF_INTERNAL(b, built_);
  b.Property("built", &BuiltWhenShown::built);
}

}  // namespace nf
