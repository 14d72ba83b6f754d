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
  b.Method("StopBuilding", &BuildAndDemolish::StopBuilding);
  b.Method("ClearStock", &BuildAndDemolish::ClearStock);
}

void BuildAndDemolish::StopBuilding() {
  buildMode = BuildMode::None;
  ShowPicked("", -2);
}

void BuildAndDemolish::ClearStock() {
  for (BuildingList& kind : buildingList) {
    kind.amount = 0;
    if (Text* t = kind.amountTextBuildList.get()) t->text = "0";
    if (Text* t = kind.amountTextShopList.get()) t->text = "0";
  }
}

}  // namespace nf
