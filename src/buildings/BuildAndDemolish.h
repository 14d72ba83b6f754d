#pragma once
// Placing and demolishing buildings by day. So far what the day and night change: the building
// mode, the building list's amounts and labels, and the clearing of the list's highlights.

#include "core/GameEnums.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nf {

class Text;

/// One building kind of the catalogue: so far its amount and its two labels.
struct BuildingList {
  int32_t amount = 0;
  Ref<Text> amountTextBuildList;
  Ref<Text> amountTextShopList;
  static void Describe(TypeBuilder<BuildingList>& b);
};

class BuildAndDemolish : public Behaviour {
 public:
  BuildMode buildMode = BuildMode::None;
  std::vector<BuildingList> buildingList;

  /// Highlights the picked entry; j = -2 clears every highlight (with placement's Part).
  void ShowPicked(std::string type, int j) {
    (void)type;
    lastPicked = j;
  }
  int32_t lastPicked = -1;

  /// Ends placing and demolishing for the night: no mode, no highlight.
  void StopBuilding();
  /// Empties the stock of every kind and its labels (at game over; the stored stock stays).
  void ClearStock();

  static void Describe(TypeBuilder<BuildAndDemolish>& b);
};

}  // namespace nf
