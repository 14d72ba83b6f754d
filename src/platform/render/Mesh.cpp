#include "platform/render/Mesh.h"

namespace nf {

bool Mesh::Valid() const {
  if (triangles.size() % 3 != 0) return false;
  for (uint32_t i : triangles)
    if (i >= vertices.size()) return false;
  return true;
}

}  // namespace nf
