/*
 * Enters the light with the application's Renderer when enabled and takes it out when disabled or
 * destroyed; without a Renderer it stays unregistered.
 */
#include "platform/render/Light.h"

#include "platform/app/Application.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Renderer.h"

namespace nf {

void Light::OnEnable() {
  // It takes part in drawing while active and enabled.
  if ((renderer_ = app().system<Renderer>())) renderer_->Add(*this);
}
void Light::OnDisable() {
  if (renderer_) renderer_->Remove(*this);
}
Light::~Light() {
  if (renderer_) renderer_->Remove(*this);
}

void Light::Describe(TypeBuilder<Light>& b) {
  // Described as lightType, a name separate from the member's own.
  NF_FIELD_AS(b, "lightType", type);
  NF_FIELD(b, color);
  NF_FIELD(b, intensity);
  NF_FIELD(b, range);
  NF_INTERNAL(b, renderer_);
}

}  // namespace nf
