#pragma once
// A placed building's health: zombies' hits lower it, and a building whose health is used up
// plays its destruction sound, vanishes at once and is removed two seconds later.

#include "core/Biteable.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class AudioSource;

class BuildingStats : public Behaviour, public Biteable {
 public:
  /// The building's health; damage lowers it, there is no maximum.
  float health = 0;
  /// The visible model, hidden when the building is destroyed.
  Ref<GameObject> model;
  /// Played when the building is destroyed.
  Ref<AudioSource> destroyBuildingSound;
  /// How high above the building's origin its health bar floats while it is damaged.
  float healthBarHeight = 1.6f;
  /// The health it was placed with: the bar's whole length.
  float fullHealth = 0;
  /// The object of the bar over the building, made at its first damage; null before.
  Ref<GameObject> healthBar;

  void Start() override;

  /// Lowers the health by `damage` (a negative one raises it); at 0 or less the building is
  /// destroyed, again by every such call. Damage that is not a finite number is ignored. The
  /// bar shows while the health is below the health it was placed with.
  void TakeDamage(float damage);
  /// A zombie's bite: damage like any other (a building does not bleed).
  void TakeBite(float damage, bool infectious) override {
    (void)infectious;
    TakeDamage(damage);
  }

  static void Describe(TypeBuilder<BuildingStats>& b);

 private:
  /// The destruction: sound, model hidden and the box collider off at once, and the object
  /// removed 2 seconds of game time later.
  Routine waitToDestroy();
};

}  // namespace nf
