#include "menu/MenuAdManager.h"

namespace nf {

void MenuAdManager::Describe(TypeBuilder<MenuAdManager>& b) {
  b.Method("ShowRewardFuelVideoAd", &MenuAdManager::ShowRewardFuelVideoAd);
}

// The game shows no adverts; a store build hooks its rewarded video in here.
void MenuAdManager::ShowRewardFuelVideoAd() {}

// The game shows no adverts; a store build loads its next rewarded video here.
void MenuAdManager::RequestRewardFuelVideoAd() {}

}  // namespace nf
