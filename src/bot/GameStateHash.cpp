/*
 * Feeds one hasher with the scene's name, the stored settings and the random generator's position,
 * then, when the scene has game logic, with its counters, the survivor and three sets of tagged
 * objects. The helpers write into the hasher they are handed, so the order of the calls is part of
 * the result. Optional parts put in a presence flag before anything else, and lists without a
 * dependable order are sorted first.
 */
#include "bot/GameStateHash.h"

#include "buildings/BuildAndDemolish.h"
#include "buildings/BuildingStats.h"
#include "character/CharacterShooting.h"
#include "character/CharacterStats.h"
#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyStats.h"
#include "platform/replay/Replay.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/settings/Settings.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace nf {

namespace {

// Every object under `tags`, each hashed on its own by `one`; the hashes are sorted, so the
// order in which the scene lists the objects does not count.
template <class Each>
void AddSet(StateHasher& h, Scene& scene, std::initializer_list<std::string_view> tags, Each one) {
  std::vector<uint64_t> items;
  for (std::string_view tag : tags)
    for (GameObject* o : scene.FindGameObjectsWithTag(tag)) {
      // Removed objects that the scene still lists are left out, of the count below as well.
      if (o->isRemoved()) continue;
      // A fresh hasher for each object keeps its value independent of the objects before it, which
      // the sort relies on.
      StateHasher item;
      // The tag tells apart objects that otherwise match, such as an ammo box and a grenade box
      // lying at the same spot.
      item.Add(tag);
      item.Add(o->activeInHierarchy());
      item.Add(o->transform().position());
      one(*o, item);
      items.push_back(item.value());
    }
  std::sort(items.begin(), items.end());
  // Equal hashes are kept, so two identical objects count as two. The size goes in ahead of the
  // items and marks where this set ends and the next begins.
  h.Add(static_cast<uint64_t>(items.size()));
  for (uint64_t i : items)
    h.Add(i);
}

void AddSurvivor(StateHasher& h, const CharacterStats* c) {
  h.Add(c != nullptr);
  if (!c) return;
  h.Add(c->transform().position());
  h.Add(c->currentHealth);
  h.Add(c->isDead);
  const auto* shooting = c->GetComponent<CharacterShooting>();
  h.Add(shooting != nullptr);
  if (!shooting) return;
  h.Add(shooting->pickedAmmo);
  // List order counts here: amounts of 30 and 0 hash differently from 0 and 30.
  for (const AmmoList& a : shooting->ammoList)
    h.Add(a.currentAmmoAmount);
  for (const GrenadeList& g : shooting->grenadeList)
    h.Add(g.currentGrenadeAmount);
}

void AddLogic(StateHasher& h, const GameLogic& g) {
  h.Add(static_cast<int32_t>(g.statusMode));
  h.Add(g.money);
  h.Add(g.night);
  h.Add(g.killedZombies);
  h.Add(g.gameOver);
  h.Add(g.dayStarting);
  // The stock of buildings bought and not yet placed.
  const BuildAndDemolish* b = g.GetComponent<BuildAndDemolish>();
  h.Add(b != nullptr);
  if (!b) return;
  for (const BuildingList& kind : b->buildingList) {
    h.Add(std::string_view(kind.name));
    h.Add(kind.amount);
  }
}

}  // namespace

uint64_t HashGameState(Application& app) {
  StateHasher h;
  Scene& scene = app.scene();
  h.Add(std::string_view(scene.name()));
  std::vector<std::pair<std::string, int32_t>> stored(app.settings().values().begin(),
                                                      app.settings().values().end());
  // Sorted by key, so the order in which values() yields the settings does not matter.
  std::sort(stored.begin(), stored.end());
  h.Add(static_cast<uint64_t>(stored.size()));
  for (const auto& [key, value] : stored) {
    h.Add(std::string_view(key));
    h.Add(value);
  }
  for (uint32_t word : app.random().position())
    h.Add(static_cast<uint64_t>(word));

  GameObject* logicObject = scene.FindWithTag(vocab::kTagGameLogic);
  const GameLogic* logic = logicObject ? logicObject->GetComponent<GameLogic>() : nullptr;
  h.Add(logic != nullptr);
  if (!logic) return h.value();
  AddLogic(h, *logic);
  GameObject* survivor = scene.FindWithTag(vocab::kTagCharacter);
  AddSurvivor(h, survivor ? survivor->GetComponent<CharacterStats>() : nullptr);
  AddSet(h, scene, {vocab::kTagEnemy}, [](GameObject& o, StateHasher& item) {
    if (const auto* e = o.GetComponent<EnemyStats>()) {
      item.Add(e->currentHealth);
      item.Add(e->isDead);
    }
  });
  AddSet(h, scene, {vocab::kTagBuilding, vocab::kTagMine, vocab::kTagMines},
         [](GameObject& o, StateHasher& item) {
           // Buildings and mines add their name, and their health only when they carry
           // BuildingStats.
           item.Add(std::string_view(o.name()));
           if (const auto* b = o.GetComponent<BuildingStats>()) item.Add(b->health);
         });
  // For these the tag, the active state and the position are enough, so the callback adds nothing.
  AddSet(h, scene,
         {vocab::kTagAmmoBox, vocab::kTagGrenadeBox, vocab::kTagMoneyPickup, vocab::kTagHealthBox,
          vocab::kTagFuelCanister, vocab::kTagBarrel},
         [](GameObject&, StateHasher&) {});
  return h.value();
}

}  // namespace nf
