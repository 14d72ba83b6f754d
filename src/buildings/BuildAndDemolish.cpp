#include "buildings/BuildAndDemolish.h"

#include "platform/ui/UI.h"

namespace nf {

void BuildingList::Describe(TypeBuilder<BuildingList>& b) {
  NF_FIELD(b, amount);
  NF_FIELD(b, amountTextBuildList);
  NF_FIELD(b, amountTextShopList);
}

void BuildAndDemolish::Describe(TypeBuilder<BuildAndDemolish>& b) {
  NF_FIELD(b, buildMode);
  NF_FIELD(b, buildingList);
  NF_FIELD(b, lastPicked);
  b.Method("ShowPicked", &BuildAndDemolish::ShowPicked);
}

}  // namespace nf
