/*
 * Answers the console's `stats` by measuring the game at the moment of asking. MeasureGame walks
 * the scene from its roots and asks the physics and renderer services for their own counts, and
 * the command turns the result into JSON. Nothing is gathered between calls, so a call costs a
 * walk over the whole scene.
 */
#include "platform/engine/EngineStats.h"

#include "platform/console/Console.h"
#include "platform/physics/Physics.h"
#include "platform/reflect/Codecs.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <string>
#include <vector>

namespace nf {

namespace {

// Counts the object itself, then goes down through its transform's children, so the recursion is
// as deep as the hierarchy.
void CountTree(const GameObject& object, GameStats& stats) {
  ++stats.objects;
  stats.components += object.components().size();
  for (const Transform* child : object.transform().children())
    CountTree(child->gameObject(), stats);
}

// Milliseconds, or null where the cost is not known.
Json Milliseconds(double seconds) {
  // A negative cost stands for an unknown one: -1 gives null, while 0.016 seconds gives 16.
  return seconds < 0 ? Json(nullptr) : FloatJson(static_cast<float>(seconds * 1e3));
}

}  // namespace

GameStats MeasureGame(Application& app) {
  GameStats stats;
  for (const GameObject* root : app.scene().roots())
    CountTree(*root, stats);
  // An application without this service is still measured; the figures stay at zero.
  if (const Physics* physics = app.system<Physics>()) {
    stats.bodies = physics->bodyCount();
    stats.physicsObjects = physics->objectCount();
  }
  if (const Renderer* renderer = app.system<Renderer>()) stats.drawCalls = renderer->drawCalls();
  stats.lastFrame = app.lastFrameCost();
  return stats;
}

void EngineStats::RegisterCommands(Console& console) {
  console.Register(
      {"stats", "stats",
       "what the game holds and what its last frame cost: \"objects\", \"components\", "
       "\"bodies\" (rigid bodies), \"physicsObjects\" (bodies, still colliders and triggers), "
       "\"drawCalls\", \"frameMs\" (wall clock) and \"frameCpuMs\" (this thread's processor "
       "time, null where the system cannot tell)",
       [this](const std::vector<std::string>& args, const std::string&) {
         if (!args.empty()) throw DataError("usage: stats");
         const GameStats s = MeasureGame(app_);
         return Json{{"objects", s.objects},
                     {"components", s.components},
                     {"bodies", s.bodies},
                     {"physicsObjects", s.physicsObjects},
                     {"drawCalls", s.drawCalls},
                     {"frameMs", Milliseconds(s.lastFrame.wallSeconds)},
                     {"frameCpuMs", Milliseconds(s.lastFrame.cpuSeconds)}};
       }});
}

}  // namespace nf
