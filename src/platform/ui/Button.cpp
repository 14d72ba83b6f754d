#include "platform/ui/Button.h"

#include "platform/app/Application.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/UiSystem.h"

namespace nf {

void Button::RemoveAllListeners() {
  listeners_.clear();
}

void Button::Click() {
  InvokeAll(*this, onClick);
  // A copy: a handler may change the list.
  const auto listeners = listeners_;
  for (const auto& handler : listeners)
    handler();
}

void Button::OnPointerClick(const PointerEvent&) {
  if (!interactable) return;
  // The click is heard before its handlers run: one may load another scene.
  if (UiSystem* ui = app().system<UiSystem>()) ui->PlayClick();
  Click();
}

void Button::Describe(TypeBuilder<Button>& b) {
  b.Inherit<Selectable>();
  NF_FIELD(b, onClick);
  b.Method("Click", &Button::Click);
  NF_INTERNAL(b, listeners_);
}

}  // namespace nf
