#pragma once
// The two ways weapons hurt zombies, shared by the survivor's bullets and grenades, the turrets
// and the traps: a hit on one zombie, and an explosion that hurts every zombie near its centre.

#include "platform/app/Layers.h"
#include "platform/math/Math.h"

namespace nf {

class GameObject;
class Physics;

/// Health an explosion takes less for each unit of distance from its centre.
inline constexpr float kExplosionFallOff = 4;

/// A hit of `damage` on the zombie's Hurtable part (its stats: ignored once it is dead, death at
/// 0 or less). An object without one is left alone.
void HitDamage(GameObject& zombie, float damage);

/// An explosion around `centre`: each collider on `layerMask` within `radius`, in the order
/// found, gives the Hurtable part on its own object a hit of centreDamage - 4 x the distance from
/// that object's position to the centre. Not clamped: beyond centreDamage / 4 the hit heals. A
/// zombie with two such colliders is hit twice; colliders without one are passed over.
void ExplosionDamage(Physics& physics, const Vec3& centre, float centreDamage, float radius,
                     LayerMask layerMask);

}  // namespace nf
