#pragma once
// One mine of a mine building: the first zombie to walk into it sets it off, the explosion hurts
// every zombie near it by its distance, and the mine is gone (the building that held it stays,
// emptied, until the day's clearing).

#include "core/Charge.h"
#include "platform/app/Layers.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class Mine : public Behaviour, public Charge {
 public:
  /// Damage at the centre of the explosion; 4 less for each unit of distance.
  float damage = 20;
  /// How far the explosion reaches.
  float radius = 3;
  /// The layers the explosion searches (the zombies').
  LayerMask enemyLayerMask = LayerMask::Nothing();
  /// Made where the mine explodes.
  Ref<GameObject> explosionEffect;

  /// A zombie walking in sets the mine off: effect, explosion, and the mine's own removal.
  void OnTriggerEnter(Collider& other) override;
  /// Makes the explosion effect at the mine's position.
  void Effect();

  /// The mines still armed in `holder` and below it; those set off this frame (removed at its
  /// end) are not counted, nor are the holder's other parts (a field's warning stakes).
  static int ArmedIn(const GameObject& holder);
  /// True for a mine building (tagged as one) with no armed mine left: it is no building any
  /// more, only what is left of one, for the day's clearing.
  static bool Spent(const GameObject& building);

  static void Describe(TypeBuilder<Mine>& b);

 private:
  void Explode();
};

}  // namespace nf
