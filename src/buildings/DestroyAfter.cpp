/*
 * Schedules its object's removal once, at Start; later changes to lifeTime have no effect.
 */
#include "buildings/DestroyAfter.h"

#include "platform/scene/GameObject.h"

namespace nf {

void DestroyAfter::Describe(TypeBuilder<DestroyAfter>& b) {
  NF_FIELD(b, lifeTime);
}

void DestroyAfter::Start() {
  Destroy(gameObject(), lifeTime);
}

}  // namespace nf
