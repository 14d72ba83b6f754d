#pragma once
// Inside the physics service: Bullet's hashed cache of overlapping broadphase pairs, with an
// index from each broadphase proxy to the proxies it is paired with. Bullet's own cache walks
// every pair of the world to drop the pairs of one object leaving it, so removing N objects in
// a crowd cost N times all pairs; with the index it costs the leaving objects' own pairs. The
// pairs are cleaned and removed in the order Bullet's cache would, so the pair array and the
// dispatcher's manifolds end up in the same order as without the index. Not for game code.

#include <btBulletCollisionCommon.h>

#include <unordered_map>
#include <vector>

namespace nf {

class IndexedPairCache : public btHashedOverlappingPairCache {
 public:
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0,
                                       btBroadphaseProxy* proxy1) override;
  void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                              btDispatcher* dispatcher) override;
  /// Removes the proxy's pairs, in the order of the pair array as Bullet's walk meets them.
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                             btDispatcher* dispatcher) override;
  /// Frees the collision algorithms of the proxy's pairs, lowest place in the array first.
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

  /// The proxies paired with `proxy` (tests).
  const std::vector<btBroadphaseProxy*>* PartnersOf(btBroadphaseProxy* proxy) const;

 private:
  void Link(btBroadphaseProxy* a, btBroadphaseProxy* b);
  void Unlink(btBroadphaseProxy* a, btBroadphaseProxy* b);
  /// The pairs of `proxy` with their places in the pair array, lowest first.
  void PairsOf(btBroadphaseProxy* proxy, std::vector<std::pair<int, btBroadphasePair*>>& out);

  std::unordered_map<btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> partners_;
  std::vector<std::pair<int, btBroadphasePair*>> scratch_;
};

}  // namespace nf
