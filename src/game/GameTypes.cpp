/*
 * Gives the type registry the component types of the demos, the game and the main menu, with one
 * Register call for each. The function holds no state of its own and has no branches; what it
 * knows goes into the registry passed in, which the caller owns. Each type is a template argument,
 * so its header has to be included above: a new component needs both an include and a line in the
 * list. The calls are grouped by where the types are used, and each type appears once.
 */
#include "game/GameTypes.h"

#include "buildings/Baricade.h"
#include "buildings/Barrel.h"
#include "buildings/BearTrap.h"
#include "buildings/Blade.h"
#include "buildings/BuildAndDemolish.h"
#include "buildings/BuildingStats.h"
#include "buildings/DestroyAfter.h"
#include "buildings/Fire.h"
#include "buildings/Mine.h"
#include "buildings/PlacingGhost.h"
#include "buildings/ScorchMark.h"
#include "buildings/Shop.h"
#include "buildings/StarterGift.h"
#include "buildings/Turret.h"
#include "buildings/TurretBulletStats.h"
#include "character/AmmoBoxSpawner.h"
#include "character/BulletStats.h"
#include "character/CameraMovement.h"
#include "character/CharacterMovement.h"
#include "character/CharacterShooting.h"
#include "character/CharacterStats.h"
#include "character/CircleJoystick.h"
#include "character/GrenadeStats.h"
#include "core/Fade.h"
#include "core/GameAdManager.h"
#include "core/GameLogic.h"
#include "core/Loading.h"
#include "core/Soundtrack.h"
#include "demo/Fader.h"
#include "demo/FogPulse.h"
#include "demo/Spawner.h"
#include "demo/Spinner.h"
#include "demo/Swarm.h"
#include "demo/UiDemo.h"
#include "enemies/EnemyAttack.h"
#include "enemies/EnemyMovement.h"
#include "enemies/EnemyStats.h"
#include "enemies/WaveSpawner.h"
#include "hud/DawnBanner.h"
#include "hud/DeathDim.h"
#include "hud/FadeAway.h"
#include "hud/FirstDayGuide.h"
#include "hud/GameButtons.h"
#include "hud/HealthBar.h"
#include "hud/LeftHandedLayout.h"
#include "hud/MomentPop.h"
#include "hud/MoneyGain.h"
#include "hud/NightCounter.h"
#include "hud/RunSummary.h"
#include "hud/SettingsPanel.h"
#include "hud/ThreatArrows.h"
#include "map/MapSetup.h"
#include "menu/MainMenu.h"
#include "menu/MenuAdManager.h"
#include "platform/reflect/Reflect.h"

namespace nf {

void RegisterGameTypes(TypeRegistry& types) {
  // These six come from the demo folder; the game's own types start after them.
  types.Register<Spinner>();
  types.Register<Spawner>();
  types.Register<Swarm>();
  types.Register<FogPulse>();
  types.Register<UiDemo>();
  types.Register<Fader>();
  // The game.
  types.Register<GameLogic>();
  // The types from here to ThreatArrows are the HUD's. GuideStep, the step record of
  // FirstDayGuide, has a Describe as well but no line here; FirstDayGuide holds its steps in a
  // list.
  types.Register<HealthBar>();
  types.Register<MoneyGain>();
  types.Register<GameButtons>();
  types.Register<SettingsPanel>();
  types.Register<LeftHandedLayout>();
  types.Register<NightCounter>();
  types.Register<DawnBanner>();
  types.Register<FadeAway>();
  types.Register<RunSummary>();
  types.Register<MomentPop>();
  types.Register<DeathDim>();
  types.Register<FirstDayGuide>();
  types.Register<ThreatArrows>();
  types.Register<GameAdManager>();
  types.Register<Fade>();
  types.Register<Soundtrack>();
  types.Register<Loading>();
  // WaveSpawner looks for the next three types on each zombie it creates and sets their health,
  // damage and speeds. ItemDrop, the record in the drop list of EnemyStats, has no line of its own
  // either.
  types.Register<WaveSpawner>();
  types.Register<EnemyStats>();
  types.Register<EnemyAttack>();
  types.Register<EnemyMovement>();
  types.Register<CharacterStats>();
  types.Register<AmmoBoxSpawner>();
  types.Register<CircleJoystick>();
  types.Register<CharacterMovement>();
  types.Register<CameraMovement>();
  types.Register<BuildAndDemolish>();
  types.Register<PlacingGhost>();
  types.Register<Shop>();
  types.Register<StarterGift>();
  types.Register<BuildingStats>();
  types.Register<CharacterShooting>();
  types.Register<BulletStats>();
  types.Register<GrenadeStats>();
  types.Register<Barrel>();
  types.Register<Fire>();
  types.Register<DestroyAfter>();
  types.Register<ScorchMark>();
  types.Register<Mine>();
  types.Register<BearTrap>();
  types.Register<Blade>();
  types.Register<Baricade>();
  types.Register<MapSetup>();
  types.Register<Turret>();
  types.Register<TurretBulletStats>();
  // The main menu.
  types.Register<MainMenu>();
  types.Register<MenuAdManager>();
}

}  // namespace nf
