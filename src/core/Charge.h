#pragma once
// What a mine building is made of, as far as the run's rules care: charges that are used up when
// they go off. A building tagged as a mine building with no charge left is no building any more,
// only what is left of one, and the map's sweep between nights takes it away.

namespace nf {

class GameObject;

/// A component that is one charge of its building (a mine); gone once it has gone off.
class Charge {
 public:
  virtual ~Charge() = default;
};

/// The charges still armed in `holder` and below it; those set off this frame (removed at its
/// end) are not counted, nor are the holder's other parts (a field's warning stakes).
int ChargesIn(const GameObject& holder);
/// True for a mine building (tagged as one) with no armed charge left.
bool SpentMineBuilding(const GameObject& building);

}  // namespace nf
