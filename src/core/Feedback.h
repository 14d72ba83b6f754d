#pragma once
// What the player feels of a bite or an explosion beyond what is seen and heard: a rumble of the
// phone and a shake of the camera, each only while its option is on (GameOptions). An explosion
// is felt the less the farther it is from the survivor, and not at all beyond kExplosionReach.

#include "platform/math/Math.h"

namespace nf {

class Component;

/// Distance from the survivor, in world units, beyond which an explosion is not felt.
inline constexpr float kExplosionReach = 12;
/// How far (a share of its volume) and how long (seconds) the music ducks under an explosion.
inline constexpr float kBlastDuck = 0.6f, kBlastDuckSeconds = 0.35f;

/// The survivor was bitten (or struck): `from` is any component of the scene.
void FeelBite(Component& from);
/// Something exploded at `centre`: the music ducks under the blast wherever it is, and the
/// survivor feels it when near.
void FeelExplosion(Component& from, const Vec3& centre);

}  // namespace nf
