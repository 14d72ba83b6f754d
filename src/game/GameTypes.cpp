#include "game/GameTypes.h"

#include "demo/Fader.h"
#include "demo/FogPulse.h"
#include "demo/Spawner.h"
#include "demo/Spinner.h"
#include "demo/Swarm.h"
#include "demo/UiDemo.h"
#include "platform/reflect/Reflect.h"

namespace nf {

void RegisterGameTypes(TypeRegistry& types) {
  types.Register<Spinner>();
  types.Register<Spawner>();
  types.Register<Swarm>();
  types.Register<FogPulse>();
  types.Register<UiDemo>();
  types.Register<Fader>();
}

}  // namespace nf
