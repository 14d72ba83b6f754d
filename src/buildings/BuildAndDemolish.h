#pragma once
// Placing and demolishing buildings by day: the building mode, the stock of each building kind
// with its labels in the build and shop lists, and the entry picked in the build list.

#include "core/GameEnums.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nf {

class Text;

/// One building kind of the catalogue: how many are in stock, and the two labels showing it.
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

  /// Records entry `j` of the build list as the picked one; j = -2 picks none.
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
