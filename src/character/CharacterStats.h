#pragma once
// The survivor's health. So far the two calls the day and night make; health, pickups and death
// follow with the survivor's behaviours.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class CharacterStats : public Behaviour {
 public:
  /// At night start: full health, alive, able to move and shoot (with the survivor's Part).
  void ResetCharacter() { ++resets; }
  /// At day start: back to the start position, unable to move or shoot (with the survivor's Part).
  void StopCharacter() { ++stops; }
  int32_t resets = 0, stops = 0;  // how often each was asked for

  static void Describe(TypeBuilder<CharacterStats>& b) {
    NF_FIELD(b, resets);
    NF_FIELD(b, stops);
    b.Method("ResetCharacter", &CharacterStats::ResetCharacter);
    b.Method("StopCharacter", &CharacterStats::StopCharacter);
  }
};

}  // namespace nf
