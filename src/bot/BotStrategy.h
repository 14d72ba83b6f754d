#pragma once
// The autoplay bot's fixed plan, read from a data file: what to buy in which order, where to
// place it around the survivor, and the distances and times of its night-time play.

#include "platform/log/Log.h"
#include "platform/math/Math.h"

#include <filesystem>
#include <string>
#include <vector>

namespace nf {

struct BotStrategy {
  /// One step of the day's shopping.
  struct Purchase {
    /// The building kind's name, as the catalogue spells it.
    std::string name;
    /// Bought while fewer of the kind are owned, placed or in stock.
    int32_t upTo = 1;
    /// When this step cannot be afforded, the day's shopping ends (the money is saved for it).
    bool saveFor = false;
  };

  /// The shopping steps, in order.
  std::vector<Purchase> buy;
  /// Places for new buildings, x east and z north of the survivor's place at dawn.
  std::vector<Vec2> slots;
  /// Seconds between two presses on the interface.
  float pressGap = 0.15f;
  /// Zombies closer than this are backed away from.
  float kiteDistance = 5;
  /// Zombies within this distance are fired at.
  float fireRange = 22;
  /// Pickups within this distance are walked to when no zombie is too close.
  float pickupRange = 14;
  /// A grenade goes when this many zombies stand within crowdRadius of the nearest one.
  int32_t crowdSize = 4;
  float crowdRadius = 3;
  /// The nearest zombie is at most this far for a throw.
  float throwRange = 12;
  /// Seconds from one throw to the earliest next.
  float throwGap = 2.5f;
  /// Seconds without getting nearer to a pickup after which it is given up as out of reach.
  float giveUpAfter = 3;
  /// Seconds with no zombie within fireRange after which the survivor goes after the nearest
  /// one, wherever it is (a straggler held up behind a wall would keep the night going).
  float huntAfter = 4;
  /// Moving less than half a unit in this many seconds while it means to go somewhere, the
  /// survivor is held up, and turns a right angle to one side for detourSeconds.
  float stuckAfter = 2;
  float detourSeconds = 1.5f;
  /// Without a target, the survivor walks home when farther than this.
  float homeRadius = 3;
  /// The largest random turn added to a move, in degrees, drawn again every wanderGap seconds.
  float wanderDegrees = 25;
  float wanderGap = 1;
  /// Seconds on the game-over screen before the run ends.
  float endDelay = 3;

  /// Reads `file`. A missing or broken file, or a bad entry, is reported in `log` naming the
  /// file and the place; what could not be read keeps its built-in value.
  static BotStrategy Load(const std::filesystem::path& file, Log& log);
};

}  // namespace nf
