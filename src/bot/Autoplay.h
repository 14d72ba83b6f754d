#pragma once
// The autoplay bot: plays a map through the same input a player gives. By day it opens the
// shop and taps its entries, picks kinds in the building list and taps the grid where they go,
// then taps the night button; by night it moves the movement joystick (or holds keys on a
// desktop), holds the aiming joystick or the fire button, and taps the grenade button at
// crowds. Every press goes into Input as a finger or the mouse would, so a recording of the run
// replays without the bot. It reads what a player sees (where zombies, pickups and the
// survivor are, the money, the counts on the buttons) and never changes the game itself.

#include "bot/BotStrategy.h"
#include "platform/app/Application.h"
#include "platform/app/Random.h"
#include "platform/input/Input.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nf {

class BuildAndDemolish;
class CharacterShooting;
class GameLogic;
class GameObject;
class Scene;

class Autoplay final : public EngineSystem {
 public:
  /// What the bot's run came to.
  struct Report {
    /// Nights survived, kills and money spent in the shop, as the HUD counts them.
    int32_t nights = 0;
    int32_t kills = 0;
    int32_t spent = 0;
    /// Buildings placed on the grid.
    int32_t placed = 0;
    /// Seconds of game time the survivor lived (until now while it lives).
    float seconds = 0;
    /// The survivor died.
    bool gameOver = false;
  };

  /// Plays with `strategy`; its own random turns come from a generator seeded with the run's
  /// seed (the game's generator is left alone, so a replay without the bot draws the same).
  Autoplay(Application& app, BotStrategy strategy);

  /// Looks at the last frame's outcome and feeds this frame's presses (met by the next frame).
  void BeginFrame() override;
  /// A new map: everything held is let go and the plan starts over.
  void SceneLoaded(Scene& scene) override;

  /// After a death the bot loads the map again and plays on instead of ending the program;
  /// `onRestart` hears of each new start.
  void PlayOn(std::function<void()> onRestart) { onRestart_ = std::move(onRestart); }

  const Report& report() const { return report_; }
  /// True once the game-over screen has been shown for the strategy's end delay; the
  /// application is then asked to quit.
  bool finished() const { return finished_; }

 private:
  enum class DayStep { Shop, View, Place, Night, Done };
  /// Who presses: fingers on the touch platform, the mouse and keys on a desktop.
  enum class Hold { None, Move, Aim, Fire, Drag };

  struct Seen {
    GameLogic* logic = nullptr;
    BuildAndDemolish* catalogue = nullptr;
    GameObject* survivor = nullptr;
    CharacterShooting* shooting = nullptr;
  };
  Seen Look();
  void Tally(const Seen& seen);

  void PlayDay(const Seen& seen);
  bool Shop(const Seen& seen);
  std::optional<int> NextPurchase(const Seen& seen) const;
  int Owned(const Seen& seen, int kind) const;
  bool DragViewToSurvivor(const Seen& seen);
  bool PlaceBuildings(const Seen& seen);
  std::optional<Vec2> SlotOnScreen(size_t slot) const;

  void PlayNight(const Seen& seen, float now);
  static std::optional<Vec3> Nearest(const std::vector<Vec3>& places, const Vec3& at, float within);
  std::optional<Vec3> NearestPickup(const Vec3& at, float now);
  Vec3 MoveDirection(const Vec3& at, const std::vector<Vec3>& zombies, float now);
  void Steer(const Vec3& direction);
  void Aim(const std::optional<Vec3>& target, const Vec3& at);
  bool ShouldThrow(const Seen& seen, const Vec3& at, const std::vector<Vec3>& zombies,
                   float now) const;

  // The input the bot gives.
  bool Tap(const std::string& path);
  bool TapAt(const Vec2& screen);
  void HoldFinger(int finger, Hold what, const Vec2& press, const Vec2& now);
  void LetGo(int finger);
  void LetGoAll();
  std::optional<Vec2> Centre(const std::string& path, float* radius = nullptr) const;
  bool Reachable(const std::string& path, const Vec2& screen) const;
  bool touch() const { return app_.platform() == Platform::Touch; }

  Application& app_;
  Input& input_;
  BotStrategy strategy_;
  Random random_;
  Report report_;
  bool finished_ = false;
  std::function<void()> onRestart_;

  // The day's plan.
  DayStep step_ = DayStep::Shop;
  Vec3 home_{0, 0, 0};
  size_t nextSlot_ = 0;
  int placingKind_ = -1;
  int32_t stockBeforeTap_ = -1;
  float nextPress_ = 0;
  float nightTapAt_ = 0;
  bool wasDay_ = false;
  int32_t moneyBefore_ = 0;
  bool boughtTapped_ = false;
  int presses_ = 0;
  int dragFrames_ = 0;
  // The shop entries the finger could not reach today.
  std::vector<int> outOfReach_;
  int reachTries_ = 0;
  int32_t stockSeen_ = -1;
  // The night's play.
  float nextThrow_ = 0;
  // The pickup being walked to, the nearest the survivor came to it, since when, and when the
  // chase was last kept up; the pickups given up as out of reach.
  std::optional<Vec3> chased_;
  float chasedBest_ = 0, chasedSince_ = 0, chasedLast_ = 0;
  std::vector<Vec3> outOfBounds_;
  // Where the survivor was at the last check for being held up, when the next check is, and
  // the sideways turn of the detour it takes until detourUntil_.
  std::optional<Vec3> stuckFrom_;
  float stuckCheckAt_ = 0, detourUntil_ = 0, detourTurn_ = 0;
  // When a zombie was last within firing range (or none was left).
  float lastInRange_ = 0;
  float nextWander_ = 0;
  float wander_ = 0;
  std::optional<float> gameOverAt_;
  // What each pointer holds now: fingers 1 to 3 on the touch platform; on a desktop the mouse
  // (kept under finger 1's slot) and the movement keys.
  Hold held_[4] = {Hold::None, Hold::None, Hold::None, Hold::None};
  Vec2 heldAt_[4] = {};
  std::vector<std::string> keysHeld_;
  // A desktop's tap waits for the mouse to be let go first.
  std::optional<std::string> tapAfterRelease_;
};

}  // namespace nf
