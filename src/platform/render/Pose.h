#pragma once
// A figure's pose: the local place of each node of its model (bones and meshes alike), kept in
// one array rather than as a scene object a bone. The animator writes the local places; the
// skinned renderer and whoever needs a bone (a weapon in a hand, a bar over a head) read the
// places in the figure's own space, which are made when first read after a change, not pushed
// down the tree each time a bone or the figure turns.

#include "platform/math/Math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nf {

class Pose {
 public:
  /// One node: its path from the figure's object ("Zombie/Root/Hips"), its parent (an earlier
  /// node, or -1 for a root) and its local place.
  struct Node {
    std::string path;
    int parent = -1;
    Vec3 position{0, 0, 0};
    Quat rotation = IdentityQuat();
    Vec3 scale{1, 1, 1};
  };

  /// Adds a node after its parent (which must come first); answers its index.
  int Add(Node node);
  /// The node of that path, or -1.
  int Find(std::string_view path) const;
  /// How many nodes the pose has.
  int size() const { return static_cast<int>(nodes_.size()); }
  /// A node as it stands, its local place included.
  const Node& node(int index) const { return nodes_[static_cast<size_t>(index)]; }

  /// Moves, turns or scales one node in its parent's space.
  void SetLocalPosition(int index, const Vec3& position);
  void SetLocalRotation(int index, const Quat& rotation);
  void SetLocalScale(int index, const Vec3& scale);

  /// The node's place in the figure's space (its object's local space), made on demand.
  const Mat4& FigureMatrix(int index) const;
  /// Counts the times the figure's places were made again (for tests of their laziness).
  uint64_t rebuilds() const { return rebuilds_; }

 private:
  void Rebuild() const;

  std::vector<Node> nodes_;
  mutable std::vector<Mat4> figure_;
  mutable bool dirty_ = true;
  mutable uint64_t rebuilds_ = 0;
};

}  // namespace nf
