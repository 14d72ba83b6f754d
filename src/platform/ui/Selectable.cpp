/*
 * Tracks whether a pointer holds an element and tints its image to match. The pointer callbacks
 * only set pressed_; LateUpdate reads it together with interactable, so a change to either shows
 * without another call.
 */
#include "platform/ui/Selectable.h"

#include "platform/app/Application.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace nf {

void Selectable::Start() {
  if (!targetGraphic) targetGraphic = GetComponent<Image>();
}

void Selectable::OnPointerDown(const PointerEvent&) {
  pressed_ = true;
}

void Selectable::OnPointerUp(const PointerEvent&) {
  pressed_ = false;
}

void Selectable::LateUpdate() {
  if (!colorTint) return;
  // Disabled wins over pressed, and an empty target leaves nothing to tint.
  if (Image* image = targetGraphic.get())
    image->color = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Selectable::Describe(TypeBuilder<Selectable>& b) {
  NF_FIELD(b, interactable);
  NF_FIELD(b, targetGraphic);
  NF_FIELD(b, normalColor);
  NF_FIELD(b, pressedColor);
  NF_FIELD(b, disabledColor);
  NF_FIELD(b, colorTint);
  b.OtherBase<PointerHandler>();
  NF_INTERNAL(b, pressed_);
}

}  // namespace nf
