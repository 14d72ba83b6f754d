// The indexed pair cache against Bullet's own hashed cache: the same adds and removals, whole
// objects leaving included, must leave the same pairs in the same order of the array, and no
// link to a proxy that has gone.

#include "platform/app/Random.h"
#include "platform/physics/internal/PairCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace nf {
namespace {

std::vector<std::pair<int, int>> PairsIn(btOverlappingPairCache& cache) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < cache.getNumOverlappingPairs(); ++i) {
    const btBroadphasePair& p = cache.getOverlappingPairArrayPtr()[i];
    out.emplace_back(p.m_pProxy0->m_uniqueId, p.m_pProxy1->m_uniqueId);
  }
  return out;
}

TEST(PairCache, LeavesThePairsOfBulletsOwnCacheInTheSameOrder) {
  constexpr int kProxies = 60;
  std::vector<std::unique_ptr<btBroadphaseProxy>> proxies;
  for (int i = 0; i < kProxies; ++i) {
    proxies.push_back(std::make_unique<btBroadphaseProxy>(btVector3(0, 0, 0), btVector3(1, 1, 1),
                                                          nullptr, btBroadphaseProxy::DefaultFilter,
                                                          btBroadphaseProxy::AllFilter));
    proxies.back()->m_uniqueId = i + 1;
  }
  btHashedOverlappingPairCache plain;
  IndexedPairCache indexed;
  std::vector<bool> gone(kProxies, false);
  Random random;
  random.SetSeed(11);
  for (int step = 0; step < 4000; ++step) {
    const int a = random.Range(0, kProxies), b = random.Range(0, kProxies);
    if (a == b || gone[a] || gone[b]) continue;
    const int what = random.Range(0, 10);
    if (what < 6) {
      plain.addOverlappingPair(proxies[a].get(), proxies[b].get());
      indexed.addOverlappingPair(proxies[a].get(), proxies[b].get());
    } else if (what < 8) {
      plain.removeOverlappingPair(proxies[a].get(), proxies[b].get(), nullptr);
      indexed.removeOverlappingPair(proxies[a].get(), proxies[b].get(), nullptr);
    } else if (what == 8) {
      plain.cleanProxyFromPairs(proxies[a].get(), nullptr);
      indexed.cleanProxyFromPairs(proxies[a].get(), nullptr);
    } else {
      // An object leaves the world; now and then it comes back as a new one.
      plain.removeOverlappingPairsContainingProxy(proxies[a].get(), nullptr);
      indexed.removeOverlappingPairsContainingProxy(proxies[a].get(), nullptr);
      EXPECT_EQ(indexed.PartnersOf(proxies[a].get()), nullptr);
      gone[a] = random.Range(0, 4) != 0;
    }
    ASSERT_EQ(PairsIn(indexed), PairsIn(plain)) << "after step " << step;
  }
  EXPECT_GT(plain.getNumOverlappingPairs(), 0);
  for (int i = 0; i < kProxies; ++i) {
    const auto* partners = indexed.PartnersOf(proxies[i].get());
    if (gone[i]) {
      EXPECT_EQ(partners, nullptr);
      continue;
    }
    for (btBroadphaseProxy* other : partners ? *partners : std::vector<btBroadphaseProxy*>{}) {
      EXPECT_FALSE(gone[other->m_uniqueId - 1]);
      EXPECT_NE(indexed.findPair(proxies[i].get(), other), nullptr);
    }
  }
}

}  // namespace
}  // namespace nf
