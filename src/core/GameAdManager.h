#pragma once
// The map's advert hooks. The game shows no adverts: these are the places where a store build
// would show and request them.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class GameAdManager : public Behaviour {
 public:
  /// Would show a video whose reward is money; shows nothing and pays nothing.
  void ShowRewardMoneyVideoAd();
  /// Would show a full-screen advert between runs; shows nothing.
  void ShowInterstitialAd();
  static void Describe(TypeBuilder<GameAdManager>& b);

 private:
  void RequestRewardMoneyVideoAd();
  void RequestInterstitialAd();
};

}  // namespace nf
