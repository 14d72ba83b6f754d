#include "core/GameAdManager.h"

namespace nf {

void GameAdManager::Describe(TypeBuilder<GameAdManager>& b) {
  b.Method("ShowRewardMoneyVideoAd", &GameAdManager::ShowRewardMoneyVideoAd);
  b.Method("ShowInterstitialAd", &GameAdManager::ShowInterstitialAd);
}

// The game shows no adverts; a store build would hook its advert service in these four.
void GameAdManager::ShowRewardMoneyVideoAd() {}

void GameAdManager::ShowInterstitialAd() {}

void GameAdManager::RequestRewardMoneyVideoAd() {}

void GameAdManager::RequestInterstitialAd() {}

}  // namespace nf
