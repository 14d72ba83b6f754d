#pragma once
// The moment of dawn: when a night is survived a banner reads "Night N survived" for a while.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class GameLogic;
class Text;

class DawnBanner : public Behaviour {
 public:
  /// The banner, hidden until a night is survived.
  Ref<GameObject> banner;
  /// Its text.
  Ref<Text> bannerText;
  /// Seconds the banner stays.
  float showTime = 2;
  /// The map's game state, found by its tag.
  Ref<GameLogic> gameLogic;
  /// The nights survived the banner has told of.
  int32_t toldNights = 0;
  /// Seconds until the banner goes.
  float remaining = 0;

  /// Finds the game state.
  void Start() override;
  /// Shows the banner when the survived nights go up, and hides it when its time is over.
  void Update() override;

  static void Describe(TypeBuilder<DawnBanner>& b);
};

}  // namespace nf
