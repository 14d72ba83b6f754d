#include "game/GameTypes.h"

#include "demo/Spawner.h"
#include "demo/Spinner.h"
#include "platform/reflect/Reflect.h"

namespace nf {

void RegisterGameTypes(TypeRegistry& types) {
  types.Register<Spinner>();
  types.Register<Spawner>();
}

}  // namespace nf
