#pragma once
// A zombie's attack: it hits the survivor within reach and otherwise a building right in front
// of it, one hit per cool-down. A dog's hit on the survivor is a bite that makes it bleed.

#include "core/GameEnums.h"
#include "platform/app/Layers.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class Animator;
class AudioSource;
struct RaycastHit;

class EnemyAttack : public Behaviour {
 public:
  /// The survivor is hit when it is at most this far from the zombie.
  float attackDistance = 0;
  /// Damage of one hit; set by the wave spawner.
  float damage = 0;
  /// Seconds of cool-down between hits; set by the wave spawner.
  float attackSpeed = 1;
  /// The layers of the buildings the zombie hits.
  LayerMask buildingLayerMask = LayerMask::Nothing();
  /// Played after every hit.
  Ref<AudioSource> attackSound;
  /// A human hits; a dog bites.
  EnemyTypes enemyType = EnemyTypes::Human;
  /// The survivor, found at start-up by its tag.
  Ref<Transform> player;
  /// A hit is allowed now.
  bool canAttack = true;
  /// The running cool-down, in seconds.
  float currentAttackSpeed = 0;
  /// The zombie's animation controller, on its own object or among its children.
  Ref<Animator> anim;

  /// Finds the survivor and the animation controller, and fills the cool-down.
  void Start() override;
  /// Runs the cool-down, then hits the survivor within reach or else a building in front.
  void Update() override;

  static void Describe(TypeBuilder<EnemyAttack>& b);

 private:
  void AttackPlayer();
  void AttackBuilding(const RaycastHit& hit);
  void PlayAttackSound();
};

}  // namespace nf
