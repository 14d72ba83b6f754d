/*
 * Counts the unspent charges down a building's object tree, to tell when a mine building is used
 * up.
 */
#include "core/Charge.h"

#include "core/Vocabulary.h"
#include "platform/scene/GameObject.h"

namespace nf {

int ChargesIn(const GameObject& holder) {
  // A removed holder hides its whole subtree from the count.
  if (holder.isRemoved()) return 0;
  int armed = holder.GetComponent<Charge>() ? 1 : 0;
  for (const Transform* child : holder.transform().children())
    armed += ChargesIn(child->gameObject());
  return armed;
}

bool SpentMineBuilding(const GameObject& building) {
  const bool holder = building.CompareTag(vocab::kTagMine) || building.CompareTag(vocab::kTagMines);
  return holder && ChargesIn(building) == 0;
}

}  // namespace nf
