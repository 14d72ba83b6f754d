/*
 * Swaps an element's placement between two stored sets of values as the screen turns. Apply saves
 * the RectTransform's values in own_ before writing the portrait ones over them, and puts them
 * back on return; inPortrait_ records which set is in use.
 */
#include "platform/ui/PortraitLayout.h"

#include "platform/app/Application.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiInternal.h"

namespace nf {

void PortraitLayout::MirrorX() {
  MirrorPlace(anchorMin, anchorMax, pivot, anchoredPosition);
  // Outside portrait own_ is left alone, because Apply fills it afresh on the next switch.
  if (inPortrait_) MirrorPlace(own_.anchorMin, own_.anchorMax, own_.pivot, own_.anchoredPosition);
}

PortraitLayout::Place PortraitLayout::Of(const RectTransform& r) {
  return {r.anchorMin, r.anchorMax, r.pivot, r.anchoredPosition, r.sizeDelta};
}

void PortraitLayout::Put(RectTransform& r, const Place& p) {
  r.anchorMin = p.anchorMin;
  r.anchorMax = p.anchorMax;
  r.pivot = p.pivot;
  r.anchoredPosition = p.anchoredPosition;
  r.sizeDelta = p.sizeDelta;
}

void PortraitLayout::Apply(bool portrait) {
  // A second Apply(true) must stop here, or it would save the portrait values as the element's
  // own.
  if (portrait == inPortrait_) return;
  RectTransform* r = GetComponent<RectTransform>();
  if (!r) return;
  if (portrait) {
    own_ = Of(*r);
    Put(*r, {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta});
  } else {
    Put(*r, own_);
  }
  inPortrait_ = portrait;
}

// Switched off, the element goes back to its own place.
void PortraitLayout::OnDisable() {
  Apply(false);
}

void PortraitLayout::Describe(TypeBuilder<PortraitLayout>& b) {
  NF_FIELD(b, anchorMin);
  NF_FIELD(b, anchorMax);
  NF_FIELD(b, pivot);
  NF_FIELD(b, anchoredPosition);
  NF_FIELD(b, sizeDelta);
  NF_INTERNAL(b, inPortrait_);
  NF_INTERNAL(b, own_);
}

}  // namespace nf
