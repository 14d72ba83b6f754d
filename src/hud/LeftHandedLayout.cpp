#include "hud/LeftHandedLayout.h"

#include "core/GameOptions.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UI.h"

namespace nf {

void LeftHandedLayout::Describe(TypeBuilder<LeftHandedLayout>& b) {
  NF_FIELD(b, elements);
  NF_STATE(b, mirrored);
  b.Method("Follow", &LeftHandedLayout::Follow);
}

void LeftHandedLayout::Start() {
  Follow(GameOptions::Read(settings()).leftHanded);
}

void LeftHandedLayout::Update() {
  Follow(GameOptions::Read(settings()).leftHanded);
}

void LeftHandedLayout::Follow(bool leftHanded) {
  if (leftHanded == mirrored) return;
  MirrorAll();
  mirrored = leftHanded;
}

void LeftHandedLayout::MirrorAll() {
  for (const Ref<RectTransform>& element : elements) {
    RectTransform* r = element.get();
    if (!r) continue;
    r->MirrorX();
    // The upright place, kept aside or waiting, changes sides with the element.
    if (auto* portrait = r->GetComponent<PortraitLayout>()) portrait->MirrorX();
    // What it sits beside changes sides too.
    for (const auto& c : r->gameObject().components())
      if (auto* beside = dynamic_cast<Beside*>(c.get())) beside->MirrorX();
  }
}

}  // namespace nf
