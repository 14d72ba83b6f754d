#pragma once
// The enumerations the game's behaviours share, with their names for scene data.

#include "platform/reflect/Reflect.h"

#include <span>

namespace nf {

/// The map scene's game state.
enum class StatusMode { Play = 0, Build = 1, Waiting = 2 };
/// The wave spawner's state.
enum class WaveState { Spawning = 0, Waiting = 1, Complete = 2 };
/// What a tap on the map does by day.
enum class BuildMode { Placing = 0, Removing = 1, None = 2 };
/// One bullet, or three pellets.
enum class TypeOfFire { Normal = 0, Shotgun = 1 };
enum class AmmoTypes { Normal = 0, Explosion = 1 };
enum class GrenadeTypes { Explosion = 0, Incendiary = 1 };
/// A dog's hit on the survivor is a bite.
enum class EnemyTypes { Human = 0, Dog = 1 };

std::span<const EnumEntry> EnumNames(StatusMode);
std::span<const EnumEntry> EnumNames(WaveState);
std::span<const EnumEntry> EnumNames(BuildMode);
std::span<const EnumEntry> EnumNames(TypeOfFire);
std::span<const EnumEntry> EnumNames(AmmoTypes);
std::span<const EnumEntry> EnumNames(GrenadeTypes);
std::span<const EnumEntry> EnumNames(EnemyTypes);

}  // namespace nf
