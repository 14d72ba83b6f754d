#include "platform/physics/internal/PairCache.h"

#include <algorithm>

namespace nf {

btBroadphasePair* IndexedPairCache::addOverlappingPair(btBroadphaseProxy* proxy0,
                                                       btBroadphaseProxy* proxy1) {
  // The broadphase reports the pairs of every moving object each step, most of them known
  // already: only a pair that is new to the array is a new link.
  const int before = getNumOverlappingPairs();
  btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
  if (pair && getNumOverlappingPairs() != before) {
    Link(proxy0, proxy1);
    Link(proxy1, proxy0);
  }
  return pair;
}

void* IndexedPairCache::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                              btDispatcher* dispatcher) {
  Unlink(proxy0, proxy1);
  Unlink(proxy1, proxy0);
  return btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
}

void IndexedPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                                             btDispatcher* dispatcher) {
  // Bullet's walk goes up the array and, on a removal, looks again at the same place, where the
  // last pair has moved: the lowest of the proxy's pairs goes first, and when the last pair of
  // the array is one of them it takes the freed place and goes next.
  PairsOf(proxy, scratch_);
  size_t lo = 0, hi = scratch_.size();
  while (lo < hi) {
    const int at = scratch_[lo].first;
    const btBroadphasePair pair = *scratch_[lo].second;
    const bool lastMoves = hi - 1 > lo && scratch_[hi - 1].first == getNumOverlappingPairs() - 1;
    removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
    if (lastMoves) {
      scratch_[lo] = {at, getOverlappingPairArrayPtr() + at};
      --hi;
    } else {
      ++lo;
    }
  }
  // Links left without a pair behind them (none are expected) must not outlive the proxy.
  auto it = partners_.find(proxy);
  if (it == partners_.end()) return;
  const std::vector<btBroadphaseProxy*> left = std::move(it->second);
  partners_.erase(it);
  for (btBroadphaseProxy* other : left)
    Unlink(other, proxy);
}

void IndexedPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  PairsOf(proxy, scratch_);
  for (const auto& entry : scratch_)
    cleanOverlappingPair(*entry.second, dispatcher);
}

const std::vector<btBroadphaseProxy*>* IndexedPairCache::PartnersOf(
    btBroadphaseProxy* proxy) const {
  auto it = partners_.find(proxy);
  return it == partners_.end() ? nullptr : &it->second;
}

void IndexedPairCache::Link(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  auto& list = partners_[a];
  if (std::find(list.begin(), list.end(), b) == list.end()) list.push_back(b);
}

void IndexedPairCache::Unlink(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  auto it = partners_.find(a);
  if (it == partners_.end()) return;
  auto& list = it->second;
  auto at = std::find(list.begin(), list.end(), b);
  if (at != list.end()) {
    *at = list.back();
    list.pop_back();
  }
  if (list.empty()) partners_.erase(it);
}

void IndexedPairCache::PairsOf(btBroadphaseProxy* proxy,
                               std::vector<std::pair<int, btBroadphasePair*>>& out) {
  out.clear();
  auto it = partners_.find(proxy);
  if (it == partners_.end()) return;
  btBroadphasePair* first = getOverlappingPairArrayPtr();
  for (btBroadphaseProxy* other : it->second)
    if (btBroadphasePair* pair = findPair(proxy, other))
      out.emplace_back(static_cast<int>(pair - first), pair);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

}  // namespace nf
