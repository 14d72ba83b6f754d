#pragma once
// The menu's advert hooks: the rewarded video that would pay fuel canisters.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class MenuAdManager : public Behaviour {
 public:
  /// Would show a rewarded video that pays fuel canisters.
  void ShowRewardFuelVideoAd();
  static void Describe(TypeBuilder<MenuAdManager>& b);

 private:
  void RequestRewardFuelVideoAd();
};

}  // namespace nf
