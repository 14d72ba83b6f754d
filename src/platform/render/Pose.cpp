/*
 * Keeps a figure's nodes in one array and turns their local places into figure-space matrices: Add
 * and the setters only mark the cache stale, and the next FigureMatrix call rebuilds all of it.
 */
#include "platform/render/Pose.h"

#include <utility>

namespace nf {

int Pose::Add(Node node) {
  // A parent not yet stored, the node itself included, makes this a root: with 2 nodes held,
  // parent 2 becomes -1. Rebuild needs every parent earlier in the array.
  if (node.parent >= static_cast<int>(nodes_.size())) node.parent = -1;
  nodes_.push_back(std::move(node));
  dirty_ = true;
  return static_cast<int>(nodes_.size()) - 1;
}

int Pose::Find(std::string_view path) const {
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].path == path) return static_cast<int>(i);
  return -1;
}

void Pose::SetLocalPosition(int index, const Vec3& position) {
  nodes_[static_cast<size_t>(index)].position = position;
  dirty_ = true;
}

void Pose::SetLocalRotation(int index, const Quat& rotation) {
  nodes_[static_cast<size_t>(index)].rotation = rotation;
  dirty_ = true;
}

void Pose::SetLocalScale(int index, const Vec3& scale) {
  nodes_[static_cast<size_t>(index)].scale = scale;
  dirty_ = true;
}

const Mat4& Pose::FigureMatrix(int index) const {
  if (dirty_) Rebuild();
  return figure_[static_cast<size_t>(index)];
}

void Pose::Rebuild() const {
  // Parents come before their children, so one pass in order makes every place.
  figure_.resize(nodes_.size());
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    // Acts on a point from right to left: scale, turn, then move.
    const Mat4 local = glm::translate(Mat4(1), n.position) * glm::mat4_cast(n.rotation) *
                       glm::scale(Mat4(1), n.scale);
    figure_[i] = n.parent < 0 ? local : figure_[static_cast<size_t>(n.parent)] * local;
  }
  dirty_ = false;
  ++rebuilds_;
}

}  // namespace nf
