#pragma once
// What the running game holds and what its last frame cost, for the console's `stats`: the
// figures a modder or a check reads to see whether a change made the game heavier.

#include "platform/app/Application.h"

#include <cstddef>

namespace nf {

/// The running game's size and the cost of its last frame.
struct GameStats {
  size_t objects = 0;         // scene objects, hidden ones included
  size_t components = 0;      // components on them, transforms included
  size_t bodies = 0;          // rigid bodies in the physics world
  size_t physicsObjects = 0;  // everything in the physics world: bodies, still colliders, triggers
  size_t drawCalls = 0;       // of the last frame drawn
  FrameCost lastFrame;
};

/// Counts what `app` holds now (each object of the scene and its components once).
GameStats MeasureGame(Application& app);

/// The service that answers `stats` on the console; it takes no part in the frame.
class EngineStats final : public EngineSystem {
 public:
  explicit EngineStats(Application& app) : app_(app) {}
  /// Adds `stats`.
  void RegisterCommands(Console& console) override;

 private:
  Application& app_;
};

}  // namespace nf
