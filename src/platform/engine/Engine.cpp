#include "platform/engine/Engine.h"

#include "platform/animation/Animation.h"
#include "platform/app/Links.h"
#include "platform/audio/Audio.h"
#include "platform/haptics/Rumble.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiSystem.h"

#include <memory>
#include <utility>

namespace nf {

void RegisterPlatformTypes(TypeRegistry& types) {
  types.Register<Component>();
  types.Register<Behaviour>();
  types.Register<Transform>();
  RegisterPhysicsTypes(types);
  RegisterRenderTypes(types);
  RegisterUiTypes(types);
  RegisterAnimationTypes(types);
  RegisterAudioTypes(types);
}

void AddDefaultServices(Application& app) {
  app.AddSystem(std::make_unique<Input>(app));
  app.AddSystem(std::make_unique<Physics>(app));
  app.AddSystem(std::make_unique<Renderer>(app));
  app.AddSystem(std::make_unique<UiSystem>(app));
  app.AddSystem(std::make_unique<Audio>(app));
  app.AddSystem(std::make_unique<LinkOpener>(app));
  app.AddSystem(std::make_unique<Rumble>(app));
}

Engine::Engine(ApplicationConfig config) : Application(std::move(config)) {
  AddDefaultServices(*this);
}

}  // namespace nf
