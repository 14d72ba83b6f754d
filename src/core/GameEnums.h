#pragma once
// The enumerations the game's behaviours share, with their names for scene data: each list
// below gives both the values and the names data reads and writes for them.

#include "platform/reflect/EnumList.h"

namespace nf {

/// The map scene's game state.
#define NF_STATUS_MODES(X) X(Play, 0) X(Build, 1) X(Waiting, 2)
NF_NAMED_ENUM(StatusMode, NF_STATUS_MODES)

/// The wave spawner's state.
#define NF_WAVE_STATES(X) X(Spawning, 0) X(Waiting, 1) X(Complete, 2)
NF_NAMED_ENUM(WaveState, NF_WAVE_STATES)

/// What a tap on the map does by day.
#define NF_BUILD_MODES(X) X(Placing, 0) X(Removing, 1) X(None, 2)
NF_NAMED_ENUM(BuildMode, NF_BUILD_MODES)

/// One bullet, or three pellets.
#define NF_TYPES_OF_FIRE(X) X(Normal, 0) X(Shotgun, 1)
NF_NAMED_ENUM(TypeOfFire, NF_TYPES_OF_FIRE)

/// What a gun's rounds do on a hit: hurt, or blow up.
#define NF_AMMO_TYPES(X) X(Normal, 0) X(Explosion, 1)
NF_NAMED_ENUM(AmmoTypes, NF_AMMO_TYPES)

/// What a grenade does where it lands: blow up, or set the ground on fire.
#define NF_GRENADE_TYPES(X) X(Explosion, 0) X(Incendiary, 1)
NF_NAMED_ENUM(GrenadeTypes, NF_GRENADE_TYPES)

/// A dog's hit on the survivor is a bite.
#define NF_ENEMY_TYPES(X) X(Human, 0) X(Dog, 1)
NF_NAMED_ENUM(EnemyTypes, NF_ENEMY_TYPES)

}  // namespace nf
