/*
 * Puts a runnable application together from the platform's parts. An Engine is an Application
 * whose constructor adds the services, each built with a reference to that application. Drawing is
 * joined on separately by DrawInWindow, and the reflected types are put into a registry by
 * RegisterPlatformTypes; the constructor calls neither.
 */
#include "platform/engine/Engine.h"

#include "platform/animation/Animation.h"
#include "platform/app/Links.h"
#include "platform/audio/Audio.h"
#include "platform/engine/EngineStats.h"
#include "platform/haptics/Rumble.h"
#include "platform/input/Input.h"
#include "platform/model/ModelRenderer.h"
#include "platform/particles/Particles.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/render/internal/GlBackend.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Window.h"

#include <memory>
#include <utility>

namespace nf {

void RegisterPlatformTypes(TypeRegistry& types) {
  types.Register<Component>();
  types.Register<Behaviour>();
  types.Register<Transform>();
  RegisterPhysicsTypes(types);
  RegisterRenderTypes(types);
  RegisterModelTypes(types);
  RegisterUiTypes(types);
  RegisterAnimationTypes(types);
  RegisterAudioTypes(types);
  RegisterParticleTypes(types);
}

void AddDefaultServices(Application& app) {
  app.AddSystem(std::make_unique<Input>(app));
  app.AddSystem(std::make_unique<Physics>(app));
  app.AddSystem(std::make_unique<Renderer>(app));
  app.AddSystem(std::make_unique<Particles>(app));
  app.AddSystem(std::make_unique<UiSystem>(app));
  app.AddSystem(std::make_unique<Audio>(app));
  app.AddSystem(std::make_unique<LinkOpener>(app));
  app.AddSystem(std::make_unique<Rumble>(app));
  app.AddSystem(std::make_unique<EngineStats>(app));
}

bool DrawInWindow(Renderer& renderer, Window& window, std::string* error) {
  // The callback holds the window by reference, so the window has to outlive the back end.
  auto backend = GlBackend::Create([&window] { window.Present(); }, error);
  // On failure the renderer is left untouched and keeps whatever back end it had.
  if (!backend) return false;
  renderer.SetBackend(std::move(backend));
  return true;
}

Engine::Engine(ApplicationConfig config) : Application(std::move(config)) {
  // The Application base is complete by now, so the services can be handed a reference to it here.
  AddDefaultServices(*this);
}

}  // namespace nf
