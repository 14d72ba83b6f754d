#pragma once
// The gold "+N" that floats up to the money counter when money is paid, fading as it goes.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class Text;

class MoneyGain : public Behaviour {
 public:
  /// The money it tells of.
  int32_t amount = 0;
  /// Seconds of game time from its appearance to its removal.
  float lifetime = 0.8f;
  /// How far it rises over its life, in canvas units.
  float rise = 30;
  /// Seconds since it appeared.
  float age = 0;

  /// Puts a new "+amount" at the lower edge of the money counter `counter`, as a child of it.
  static MoneyGain& Show(Text& counter, int32_t amount);
  /// Adds to the amount told, while the text has not yet begun to move (several payments of
  /// one moment read as one sum).
  bool Merge(int32_t more);
  /// Raises and fades the text; removes it when its life is over.
  void Update() override;

  static void Describe(TypeBuilder<MoneyGain>& b);

 private:
  void Place();

  Ref<Text> label_;
};

}  // namespace nf
