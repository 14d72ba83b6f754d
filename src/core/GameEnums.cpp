/*
 * Pairs the enumerators of the shared enumerations with their names, in one table for each
 * enumeration. The argument of EnumNames only picks the overload; its value is not read. The spans
 * point at static tables, so they stay valid after the call.
 */
#include "core/GameEnums.h"

namespace nf {

namespace {
// The numbers repeat the header's by hand: a changed enumerator must be changed here too.
const EnumEntry kStatusModes[] = {{"Play", 0}, {"Build", 1}, {"Waiting", 2}};
const EnumEntry kWaveStates[] = {{"Spawning", 0}, {"Waiting", 1}, {"Complete", 2}};
const EnumEntry kBuildModes[] = {{"Placing", 0}, {"Removing", 1}, {"None", 2}};
const EnumEntry kTypesOfFire[] = {{"Normal", 0}, {"Shotgun", 1}};
const EnumEntry kAmmoTypes[] = {{"Normal", 0}, {"Explosion", 1}};
const EnumEntry kGrenadeTypes[] = {{"Explosion", 0}, {"Incendiary", 1}};
const EnumEntry kEnemyTypes[] = {{"Human", 0}, {"Dog", 1}};
}  // namespace

std::span<const EnumEntry> EnumNames(StatusMode) {
  return kStatusModes;
}
std::span<const EnumEntry> EnumNames(WaveState) {
  return kWaveStates;
}
std::span<const EnumEntry> EnumNames(BuildMode) {
  return kBuildModes;
}
std::span<const EnumEntry> EnumNames(TypeOfFire) {
  return kTypesOfFire;
}
std::span<const EnumEntry> EnumNames(AmmoTypes) {
  return kAmmoTypes;
}
std::span<const EnumEntry> EnumNames(GrenadeTypes) {
  return kGrenadeTypes;
}
std::span<const EnumEntry> EnumNames(EnemyTypes) {
  return kEnemyTypes;
}

}  // namespace nf
