#include "buildings/BuildAndDemolish.h"

#include "platform/ui/UI.h"

namespace nf {

void BuildingList::Describe(TypeBuilder<BuildingList>& b) {
  b.Field("amount", &BuildingList::amount);
  b.Field("amountTextBuildList", &BuildingList::amountTextBuildList);
  b.Field("amountTextShopList", &BuildingList::amountTextShopList);
}

void BuildAndDemolish::Describe(TypeBuilder<BuildAndDemolish>& b) {
  b.Field("buildMode", &BuildAndDemolish::buildMode);
  b.Field("buildingList", &BuildAndDemolish::buildingList);
  b.Field("lastPicked", &BuildAndDemolish::lastPicked);
  b.Method("ShowPicked", &BuildAndDemolish::ShowPicked);
}

}  // namespace nf
