#pragma once
// A barrel building that catches fire when the survivor shoots it: the intact model goes, the
// flames show, and every zombie walking into or out of the burning area is set burning. The
// building is gone after fireTime seconds, or as soon as the day begins. The fuel goes up in a
// blast as it catches, and a moment later sets alight the other barrels within chainRadius, so
// a row of barrels goes up one after another.

#include "core/Ignitable.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class GameLogic;

class Barrel : public Behaviour, public Ignitable {
 public:
  /// Each burn the fire gives a zombie deals this much per tick.
  float damage = 2;
  /// Seconds the barrel burns before the building is removed.
  float fireTime = 10;
  /// The intact model, removed when the barrel catches fire.
  Ref<GameObject> barrel;
  /// The flames, hidden until the barrel catches fire.
  Ref<GameObject> fireParticle;
  /// The intact barrel's two colliders, switched off when it catches fire so that later
  /// bullets pass through.
  Ref<Collider> barrelCollider1;
  Ref<Collider> barrelCollider2;
  /// What the fuel going up looks and sounds like (an explosion's template); none when null.
  Ref<GameObject> explosionEffect;
  /// Other barrels within this distance catch fire chainDelay seconds after this one; 0 for
  /// none.
  float chainRadius = 0;
  float chainDelay = 0.3f;
  /// True from the moment the barrel catches fire.
  bool isBurning = false;
  /// The game state, found by its tag.
  Ref<GameLogic> gameLogic;

  /// Finds the game state.
  void Start() override;
  /// A burning barrel's building goes when the day has begun.
  void Update() override;
  /// A zombie entering the burning area is set burning.
  void OnTriggerEnter(Collider& other) override;
  /// So is a zombie leaving it.
  void OnTriggerExit(Collider& other) override;

  /// Sets the barrel on fire (starts SetFireEnumerator).
  void SetFire();
  /// The burning: at once the model goes, the colliders go off and the flames show; fireTime
  /// seconds later the building goes. The survivor's bullets start it directly.
  Routine SetFireEnumerator();
  /// A shot hit it: the fire routine starts on the barrel.
  void Ignite() override { SetFire(); }

  static void Describe(TypeBuilder<Barrel>& b);

 private:
  void BurnZombie(Collider& other);
  void RemoveBuilding();
  // Sets alight the barrels within chainRadius that do not burn yet.
  void IgniteNeighbours();
};

}  // namespace nf
