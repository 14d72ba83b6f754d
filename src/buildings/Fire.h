#pragma once
// A burning area: every zombie that walks into or out of it is set burning, and it goes out
// lifeTime seconds after its first frame.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class Fire : public Behaviour {
 public:
  /// Seconds from the fire's first frame to its removal.
  float lifeTime = 6;
  /// Each burn the fire gives a zombie deals this much per tick.
  float damage = 2;

  /// Asks for the fire's removal lifeTime seconds from now.
  void Start() override;
  /// A zombie walking in is set burning, and "hit" is written to the log.
  void OnTriggerEnter(Collider& other) override;
  /// A zombie walking out is set burning again, without a log line.
  void OnTriggerExit(Collider& other) override;

  static void Describe(TypeBuilder<Fire>& b);

 private:
  bool Burn(Collider& other);
};

}  // namespace nf
