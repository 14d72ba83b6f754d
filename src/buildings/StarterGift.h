#pragma once
// A new player's start: money and a few buildings given once, on the first map day of a fresh
// install, so that the first day has something to buy and to place. The stored flag keeps it
// from coming again, whatever happens to later runs (a game over keeps what was bought).

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nf {

/// So many buildings of one catalogue kind, named as the catalogue names it.
struct StarterStock {
  /// The kind's name in the catalogue (its first field).
  std::string name;
  /// How many come into the stock.
  int32_t amount = 0;
  static void Describe(TypeBuilder<StarterStock>& b);
};

class StarterGift : public Behaviour {
 public:
  /// Money added to what the player has.
  int32_t money = 0;
  /// Buildings added to the stock.
  std::vector<StarterStock> stock;

  /// Gives the gift unless it was given before (the stored flag), then stores that it was.
  void Start() override;

  static void Describe(TypeBuilder<StarterGift>& b);

 private:
  void GiveStock();
};

}  // namespace nf
