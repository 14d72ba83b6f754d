#pragma once
// Pieces that are seldom shown (the fire of a zombie that is not burning) built only the first
// time their object shows: a hidden piece costs no objects, no updates and no drawing until it
// is wanted, and a crowd of a thousand carries none of them.
//
//   { "name": "Fire", "active": false,
//     "components": [ { "type": "BuiltWhenShown", "parts": "Prefabs/Effects/ZombieFlames" },
//                     { "type": "Animator", "controller": "Animations/Flames" } ] }
// builds the children of the template under Fire when Fire is first set active, each at its
// local place in the template; they stay built when it is hidden again.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class BuiltWhenShown : public Behaviour {
 public:
  /// The template whose children are built under this object.
  Ref<GameObject> parts;

  /// Builds the parts, the first time only.
  void OnEnable() override;
  /// Whether the parts have been built.
  bool built() const { return built_; }
  static void Describe(TypeBuilder<BuiltWhenShown>& b);

 private:
  bool built_ = false;
};

}  // namespace nf
