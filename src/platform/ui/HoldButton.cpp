#include "platform/ui/HoldButton.h"

#include "platform/app/Application.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiInternal.h"

namespace nf {

void HoldButton::OnPointerDown(const PointerEvent& e) {
  if (!interactable) return;
  Selectable::OnPointerDown(e);
  InvokeAll(*this, onPress);
}

void HoldButton::OnPointerUp(const PointerEvent& e) {
  // A press that was never taken (the button was not interactable then) has no release.
  if (!pressed_) return;
  Selectable::OnPointerUp(e);
  InvokeAll(*this, onRelease);
}

void HoldButton::Describe(TypeBuilder<HoldButton>& b) {
  b.Inherit<Selectable>();
  NF_FIELD(b, onPress);
  NF_FIELD(b, onRelease);
}

}  // namespace nf
