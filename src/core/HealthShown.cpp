/*
 * Finds or makes the health display above a figure and remembers its object in the caller's
 * reference, so later calls reuse it.
 */
#include "core/HealthShown.h"

#include "core/Vocabulary.h"
#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <cmath>
#include <string>

namespace nf {

HealthShown* HealthShownOver(Behaviour& figure, Ref<GameObject>& bar, float height, bool make) {
  if (!bar && make) {
    // Looked up before the object is created, so a missing type leaves no empty child behind.
    const TypeInfo* type = figure.app().types().Find(vocab::kHealthBarName);
    if (!type) return nullptr;
    GameObject& o =
        figure.scene().CreateGameObject(std::string(vocab::kHealthBarName), &figure.transform());
    // A height that is not finite becomes 0.
    o.transform().SetLocalPosition(Vec3(0, std::isfinite(height) ? height : 0, 0));
    o.AddComponent(*type);
    bar = &o;
  }
  GameObject* shown = bar.get();
  return shown ? shown->GetComponent<HealthShown>() : nullptr;
}

}  // namespace nf
