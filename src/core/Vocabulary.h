#pragma once
// The game's shared vocabulary: every stored-settings key, tag, scene name, object name rule,
// resource path prefix, animation and material name and log text, spelled once. Behaviours
// take their strings from here and nowhere else.

#include "platform/render/RenderNames.h"

#include <string>
#include <string_view>

namespace nf::vocab {

// Stored settings: 32-bit integers, 0 when absent.
inline constexpr std::string_view kMoney = "Money";
inline constexpr std::string_view kFuelCanister = "FuelCanister";
/// The mode of the map scene being started: 0 Classic, 1 Horde, 2 Long Night.
inline constexpr std::string_view kModType = "ModType";
/// The control scheme: 0 the aiming joystick, 1 the shoot button with automatic aim.
inline constexpr std::string_view kControl = "Control";
/// 1 once the news panel has been shown.
inline constexpr std::string_view kNews = "News";
/// Map k's unlocked flag and its scene's name: this prefix, then k in decimal.
inline constexpr std::string_view kMapPrefix = "Map_";
/// The number of the map last unlocked whose moment on the menu is still to show, plus one (0
/// when there is none): set by the unlock, cleared once the menu has shown it.
inline constexpr std::string_view kUnlockToTell = "UnlockToTell";
/// Best scores: the map scene's name followed by the suffix of the mode.
inline constexpr std::string_view kScoreClassic = "_Score";
inline constexpr std::string_view kScoreHorde = "_Score_Horde";
inline constexpr std::string_view kScoreLongNight = "_Score_LongNight";

// The player's options on the settings screen, every one under this prefix.
inline constexpr std::string_view kOptionPrefix = "Option.";
/// Music and effects volume in percent.
inline constexpr std::string_view kOptionMusicVolume = "Option.MusicVolume";
inline constexpr std::string_view kOptionEffectsVolume = "Option.EffectsVolume";
/// 1 rumble on bites and explosions, 0 none.
inline constexpr std::string_view kOptionVibration = "Option.Vibration";
/// 1 the movement joystick on the right and the aiming side on the left.
inline constexpr std::string_view kOptionLeftHanded = "Option.LeftHanded";
/// The interface's size in percent.
inline constexpr std::string_view kOptionInterfaceScale = "Option.InterfaceScale";
/// 1 the camera shakes on bites and explosions near the survivor, 0 it holds still.
inline constexpr std::string_view kOptionScreenShake = "Option.ScreenShake";
/// The sun's shadows, as the renderer reads them (0 automatic, 1 on, 2 off).
inline constexpr std::string_view kOptionShadows = render::kShadowsKey;
static_assert(kOptionShadows.substr(0, kOptionPrefix.size()) == kOptionPrefix);

/// Whether `key` is one of the keys above, an option ("Option." and anything), a map's unlocked
/// flag ("Map_" and digits) or a best score (any name followed by a score suffix): the stored
/// amount of a building kind of that name would overwrite it.
inline bool IsGameStoredKey(std::string_view key) {
  for (std::string_view own :
       {kMoney, kFuelCanister, kModType, kControl, kNews, kUnlockToTell, render::kLegacyShadowsKey})
    if (key == own) return true;
  if (key.substr(0, kOptionPrefix.size()) == kOptionPrefix) return true;
  for (std::string_view suffix : {kScoreClassic, kScoreHorde, kScoreLongNight})
    if (key.size() >= suffix.size() && key.substr(key.size() - suffix.size()) == suffix)
      return true;
  if (key.substr(0, kMapPrefix.size()) != kMapPrefix || key.size() == kMapPrefix.size())
    return false;
  for (char c : key.substr(kMapPrefix.size()))
    if (c < '0' || c > '9') return false;
  return true;
}

/// "Map_" followed by k: the unlocked flag of map k, and the name of its scene.
inline std::string MapName(int k) {
  return std::string(kMapPrefix) + std::to_string(k);
}

// The values of "ModType".
inline constexpr int kModeClassic = 0;
inline constexpr int kModeHorde = 1;
inline constexpr int kModeLongNight = 2;

inline constexpr std::string_view kMainMenuScene = "MainMenu";

// The main menu's own texts.
/// Before the program's version on the menu.
inline constexpr std::string_view kVersionPrefix = "v";
/// The unlock window's title, before the map's name.
inline constexpr std::string_view kLockedMapTitle = "Locked map: ";

inline constexpr std::string_view kTagCharacter = "Character";
inline constexpr std::string_view kTagGameLogic = "GameLogic";
/// The engine's main camera tag.
inline constexpr std::string_view kTagMainCamera = render::kMainCameraTag;
inline constexpr std::string_view kTagEnemy = "Enemy";
/// A zombie that has died: its body falls and fades, seen by nothing that looks for zombies.
inline constexpr std::string_view kTagCorpse = "Corpse";
/// Every placed building but mines; demolition accepts any tag that contains this text.
inline constexpr std::string_view kTagBuilding = "Building";
inline constexpr std::string_view kTagMine = "Building/Mine";
inline constexpr std::string_view kTagMines = "Building/Mines";
inline constexpr std::string_view kTagGrid = "Grid";
inline constexpr std::string_view kTagJoystick = "Joystick";
inline constexpr std::string_view kTagRotateJoystick = "RotateJoystick";
inline constexpr std::string_view kTagGrenadeButton = "GrenadeButton";
inline constexpr std::string_view kTagShootButton = "ShootButton";
inline constexpr std::string_view kTagAmmoBox = "AmmoBox";
inline constexpr std::string_view kTagGrenadeBox = "GrenadeBox";
inline constexpr std::string_view kTagMoneyPickup = "Money";
inline constexpr std::string_view kTagHealthBox = "HealthBox";
inline constexpr std::string_view kTagFuelCanister = "FuelCanister";
inline constexpr std::string_view kTagBullet = "Bullet";
inline constexpr std::string_view kTagBarrel = "Barrel";
/// The settings screen's own object, which the back button closes first.
inline constexpr std::string_view kTagSettings = "Settings";

// Resource store prefixes, followed by a column of a text resource.
inline constexpr std::string_view kAmmoBoxPrefabs = "Prefabs/AmmoBoxes/";
inline constexpr std::string_view kBuildingImages = "Images/Buildings/";
inline constexpr std::string_view kBuildingPrefabs = "Prefabs/Buildings/";

inline constexpr std::string_view kTriggerAttack = "Attack";
inline constexpr std::string_view kTriggerTrap = "TriggerTrap";
inline constexpr std::string_view kTriggerFadeOut = "FadeOut";
/// The fader's way back to a clear screen when the scene it darkened for cannot be loaded.
inline constexpr std::string_view kTriggerFadeIn = "FadeIn";
/// The fader's notice of a scene that cannot be loaded, before its name and the reason.
inline constexpr std::string_view kSceneNotOpened = "Could not open";
inline constexpr std::string_view kFloatJoystickHorizontal = "JoystickHorizontal";
inline constexpr std::string_view kFloatJoystickVertical = "JoystickVertical";
/// The fog material's clear radius, as the engine's fog shader names it.
inline constexpr std::string_view kFogRadius = render::kFogRadius;

/// The child object that carries a hurt figure's health bar.
inline constexpr std::string_view kHealthBarName = "HealthBar";
/// The floating text that says how much money was just paid, before the amount.
inline constexpr std::string_view kMoneyGainPrefix = "+";
inline constexpr std::string_view kMoneyGainName = "MoneyGain";
/// The child of the grenade button shown while the chosen kind has none left, so that the
/// empty button tells by its shape as well as by its grey.
inline constexpr std::string_view kEmptyMarkName = "Empty";
/// The child of a building list entry shown while its kind is picked, besides the gold ring,
/// and of the demolish button while demolishing, besides its light blue rim.
inline constexpr std::string_view kPickedMarkName = "Picked";
// The night pill's captions by day and by night, and the words around its numbers.
inline constexpr std::string_view kCaptionNights = "Night";
inline constexpr std::string_view kCaptionKills = "Kills";
inline constexpr std::string_view kZombiesLeftSuffix = " left";
inline constexpr std::string_view kNightSurvivedPrefix = "Night ";
inline constexpr std::string_view kNightSurvivedSuffix = " survived";

// The game-over panel's account of the run: the caption of its second figure (the kills where
// the score counts nights, the time survived where it counts kills) and the mark between the
// minutes and seconds of a time.
inline constexpr std::string_view kSummaryKills = "Zombies killed";
inline constexpr std::string_view kSummaryTime = "Time survived";
inline constexpr std::string_view kMinutesMark = ":";

// The moments of a run whose game state a recording hashes (and a replay checks).
inline constexpr std::string_view kMarkDawn = "dawn";
inline constexpr std::string_view kMarkGameOver = "game over";
// The settings screen's values.
inline constexpr std::string_view kOptionOn = "On";
inline constexpr std::string_view kOptionOff = "Off";
inline constexpr std::string_view kOptionPercent = "%";

// The day's notice line at a refused tap on the map, saying why nothing happened.
inline constexpr std::string_view kRefusedTaken = "Tile taken";
inline constexpr std::string_view kRefusedOffGrid = "Not on the grid";
inline constexpr std::string_view kRefusedNoneLeft = "None left: buy more in the shop";
inline constexpr std::string_view kRefusedNothingHere = "Nothing to take back here";

inline constexpr std::string_view kLogHit = "hit";
inline constexpr std::string_view kLogJoystickOutsideCanvas =
    "The Joystick is not placed inside a canvas";

// The autoplay bot's log: before the count of nights survived, at each dawn.
inline constexpr std::string_view kLogAutoplayDawn = "autoplay: nights survived ";
inline constexpr std::string_view kLogSoakPlan = "soak: plan ";
inline constexpr std::string_view kLogSoakReport = "soak: report ";
inline constexpr std::string_view kLogSoakFailed = "soak: FAILED: ";

}  // namespace nf::vocab
