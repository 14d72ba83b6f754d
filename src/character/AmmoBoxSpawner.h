#pragma once
// Drops ammunition and grenade boxes at random places on the map by night, every 3 to 7 seconds,
// from the box templates a text resource lists, while fewer than a limit lie on the ground.

#include "platform/app/Layers.h"
#include "platform/reflect/Reflect.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Component.h"

#include <vector>

namespace nf {

struct MapSwept;
struct WaveBegins;

class GameLogic;

class AmmoBoxSpawner : public Behaviour {
 public:
  /// The box kinds: a template name at the start of each line, found under "Prefabs/AmmoBoxes/".
  TextAsset ammoBoxesTextFile;
  /// The centre of the area where boxes fall; they keep its height.
  Ref<Transform> spawnPos;
  /// Half the area's width along the world x axis (x) and half its depth along z (y).
  Vec2 spawnRange{0, 0};
  /// The box templates, one per line of the text in its order; a name twice is picked twice as
  /// often.
  std::vector<Ref<GameObject>> ammoBoxes;
  /// No box falls while this many are counted on the ground.
  int32_t maxAmmoBoxesOnGround = 0;
  /// Colliders on these layers keep a box from falling within 1 unit of them.
  LayerMask ammoBoxLayerMask = LayerMask::Nothing();
  /// Boxes counted on the ground: one more per box placed, one less per box picked up.
  int32_t ammoBoxCounter = 0;
  /// The game state on the same object.
  Ref<GameLogic> gameLogic;

  /// Hears the night's wave begin (boxes start to drop) and the map's sweep (boxes go).
  void Awake() override;
  /// Finds the game state and loads the box templates.
  void Start() override;
  /// Starts the dropping routine; the night's wave beginning does.
  void SpawnAmmoBox();
  /// One box fewer on the ground: the survivor picked one up.
  void DecreaseAmmoOnGround();

  static void Describe(TypeBuilder<AmmoBoxSpawner>& b);

 private:
  /// The dropping routine: while the night lasts, a wait of 3 to 7 seconds, then one try to
  /// place a box. The state is read before each wait, so the try after the last wait of a night
  /// still happens.
  Routine SpawningAmmoBox();
  void LoadAmmoBoxes();
  void OnWaveBegins(const WaveBegins&) { SpawnAmmoBox(); }
  void OnMapSwept(const MapSwept& swept);
  void TryToPlaceBox();
};

}  // namespace nf
