#include "character/AmmoBoxSpawner.h"

#include "core/Events.h"
#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "platform/app/Application.h"
#include "platform/app/Random.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <string>
#include <string_view>

namespace nf {

void AmmoBoxSpawner::Describe(TypeBuilder<AmmoBoxSpawner>& b) {
  NF_FIELD(b, ammoBoxesTextFile);
  NF_FIELD(b, spawnPos);
  NF_FIELD(b, spawnRange);
  NF_STATE(b, ammoBoxes);
  NF_FIELD(b, maxAmmoBoxesOnGround);
  NF_FIELD(b, ammoBoxLayerMask);
  NF_STATE(b, ammoBoxCounter);
  NF_STATE(b, gameLogic);
  b.Method("SpawnAmmoBox", &AmmoBoxSpawner::SpawnAmmoBox);
  b.Method("DecreaseAmmoOnGround", &AmmoBoxSpawner::DecreaseAmmoOnGround);
}

void AmmoBoxSpawner::Awake() {
  scene().events().Subscribe(*this, &AmmoBoxSpawner::OnWaveBegins);
  scene().events().Subscribe(*this, &AmmoBoxSpawner::OnMapSwept);
}

void AmmoBoxSpawner::OnMapSwept(const MapSwept& swept) {
  // The spawner counts the boxes on the ground; left counted, swept boxes would keep new ones
  // from falling in later nights.
  for (int32_t i = 0; i < swept.ammoBoxes; ++i)
    DecreaseAmmoOnGround();
}

void AmmoBoxSpawner::Start() {
  gameLogic = GetComponent<GameLogic>();
  LoadAmmoBoxes();
}

void AmmoBoxSpawner::LoadAmmoBoxes() {
  if (!ammoBoxesTextFile) return;
  const std::string& text = ammoBoxesTextFile.text();
  const std::string file = resources().FileFor(ammoBoxesTextFile.path(), ".txt").string();
  // Every piece between line feeds is a line, an empty one after a final line feed included.
  size_t begin = 0;
  for (int line = 1;; ++line) {
    const size_t end = text.find('\n', begin);
    const std::string_view row =
        std::string_view(text).substr(begin, end == std::string::npos ? end : end - begin);
    // The name ends at the first tab and the rest of the row is ignored; without a tab the whole
    // row is the name.
    const std::string name(row.substr(0, row.find('\t')));
    const std::string where = file + ":" + std::to_string(line) + ": ";
    std::string error;
    if (name.empty()) {
      log().Error(where + "no box template name (the list holds no empty line)");
    } else if (name.back() == '\r') {
      log().Error(where + "the name ends with a carriage return (lines end with a line feed only)");
    } else if (GameObject* box =
                   resources().LoadTemplate(std::string(vocab::kAmmoBoxPrefabs) + name, &error)) {
      ammoBoxes.push_back(box);
    } else {
      log().Error(where + "box template \"" + name + "\" does not load: " + error);
    }
    // Tested after the row is handled, so that a last line without a line feed is still read.
    if (end == std::string::npos) break;
    begin = end + 1;
  }
}

// Each call starts a further routine, so two calls in one night would make tries twice as often.
void AmmoBoxSpawner::SpawnAmmoBox() {
  StartRoutine(SpawningAmmoBox());
}

void AmmoBoxSpawner::DecreaseAmmoOnGround() {
  --ammoBoxCounter;
}

Routine AmmoBoxSpawner::SpawningAmmoBox() {
  while (gameLogic && gameLogic->statusMode == StatusMode::Play) {
    co_await Seconds{static_cast<float>(random().Range(3, 8))};
    if (ammoBoxCounter < maxAmmoBoxesOnGround) TryToPlaceBox();
  }
}

void AmmoBoxSpawner::TryToPlaceBox() {
  // Without kinds or an area there is nothing to drop, and no draws are made.
  if (ammoBoxes.empty() || !spawnPos) return;
  // With spawnRange (10, 4) a box falls up to 10 units either way along x and up to 4 along z.
  const float x = random().Range(-spawnRange.x, spawnRange.x);
  const float z = random().Range(-spawnRange.y, spawnRange.y);
  const Vec3 at = spawnPos->position() + Vec3(x, 0, z);
  Physics* physics = app().system<Physics>();
  // A taken place ends this try; the routine makes the next one only after another wait.
  if (physics && physics->CheckSphere(at, 1, ammoBoxLayerMask)) return;
  // The upper bound is left out of the draw, so with 3 templates the index is 0, 1 or 2.
  const GameObject* box = ammoBoxes[random().Range(0, static_cast<int>(ammoBoxes.size()))].get();
  if (!box) return;
  // The copy keeps the template's name, whose index after the underscore says what it refills.
  Instantiate(*box, at, IdentityQuat());
  ++ammoBoxCounter;
}

}  // namespace nf
