#pragma once
// Scene and template files: one JSON format (comments allowed) for trees of scene objects.
//
//   { "name": "GameLogic", "tag": "GameLogic", "layer": 0, "active": true,
//     "transform": { "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1] },
//     "components": [ { "type": "WaveSpawner", "spawnRate": 5, "zombies": ["Prefabs/Enemies/Human"]
//     } ], "children": [ ... ] }
//
// A scene file is { "objects": [ ... ] }; a template file is one object. An entry may place a
// template instead: { "template": "Prefabs/Ui/Hud", "name": "Hud", "overrides":
// { "Title:Text": { "text": "Night" }, "Title": { "active": false } } }.
// A scene file's top-level entry may also include a scene part, a file of the same form as a
// scene under the resources ({ "objects": [ ... ] }): { "include": "Prefabs/Map/MapCore",
// "overrides": { "GameLogic:WaveSpawner": { "spawnRate": 2 }, "Main Camera": { ... } } }. Its
// objects are built there as if the scene listed them (their references resolve among the
// scene's objects, so a part may name what each scene that includes it must hold), then the
// overrides apply, each path starting with the name of one of the part's top-level objects.
// A part includes no other part.
// References: "@Path/From/Root" (from the scene's top level, or below a template's root inside a
// template), "Prefabs/Some/Template" for a template, either followed by ":Type" for a component.
// A reference that its type marks required (a behaviour cannot work without it) must name
// something once the file's references are resolved: left out, null or an empty list fails the
// load. Every error throws a DataError that names the file, the object path and the field.
//
// Limits keep a hostile or broken file from exhausting the stack: values nest at most
// kMaxValueDepth levels, objects (counting those of placed templates) kMaxObjectDepth levels,
// and templates load inside each other's loads at most kMaxTemplateNesting deep. A template
// may refer to itself or to others in a circle, but never place a copy of itself, directly or
// through the templates it places.

#include "platform/reflect/Reflect.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nf {

class GameObject;
class Resources;
class Scene;

/// How deep arrays and objects may nest in a data file.
inline constexpr int kMaxValueDepth = 1000;
/// How deep scene objects may nest: a root is at depth 1.
inline constexpr int kMaxObjectDepth = 250;
/// How many template loads may run inside each other (a template placing or referring to
/// another that is not loaded yet starts a load inside its own).
inline constexpr int kMaxTemplateNesting = 16;

/// The most bytes a data file may hold: the largest shipped one is well under a megabyte, so
/// anything near this is no game data, and reading it whole would only exhaust memory.
inline constexpr uintmax_t kMaxDataFileBytes = uintmax_t{64} << 20;

/// What keeps `file` from being read as a data file ("... does not exist", "... is a
/// directory", a loop of links, more than `maxBytes`), naming the path; "" for a regular file
/// (links followed) of at most `maxBytes`.
std::string DataFileProblem(const std::filesystem::path& file,
                            uintmax_t maxBytes = kMaxDataFileBytes);

/// The whole text of a data file; throws DataError naming the path when it is missing, is no
/// regular file, holds more than `maxBytes` or cannot be read.
std::string ReadDataFile(const std::filesystem::path& file, uintmax_t maxBytes = kMaxDataFileBytes);

/// The message of an error of the JSON library, without the library's own prefix.
std::string JsonErrorText(const Json::exception& e);

/// The byte at which the arrays and objects of a JSON text first nest deeper than
/// kMaxValueDepth, or npos: such a text is refused before it is parsed.
size_t FindTooDeep(const std::string& text);

/// Reads and parses a data file, comments allowed; errors give the line and column.
Json ParseDataFile(const std::filesystem::path& file);

/// Builds the objects of a scene file into `scene` (not yet awake), resolves references and
/// checks the required ones.
void LoadSceneFile(const std::filesystem::path& file, Scene& scene, Resources& resources,
                   const TypeRegistry& types);

/// Builds a template file into the resource store, its root at `depth` (deeper than 1 when it
/// is loaded to be placed inside another object). `onBuilt` sees the root as soon as it exists,
/// before its children and before references are resolved, so templates may refer to each
/// other in a circle.
GameObject& LoadTemplateFile(const std::filesystem::path& file, const std::string& resourcePath,
                             Resources& resources, const TypeRegistry& types,
                             const std::function<void(GameObject&)>& onBuilt, int depth = 1);

/// Resolves a reference string against a scene (or, with `templateRoot`, inside a template).
Object* ResolveReference(const std::string& ref, Scene* scene, GameObject* templateRoot,
                         Resources& resources, const TypeRegistry& types, std::string& error);

/// Scene names are plain: letters, digits, '_' and '-'.
bool IsValidSceneName(std::string_view name);

/// The names of the scene files in `scenesFolder` named `prefix` and a whole number
/// ("Map_0.json", "Map_12.json" for the prefix "Map_"; no sign, no leading zero), in the
/// order of their numbers; none when the folder cannot be read. A series of scenes (the maps)
/// is found this way rather than listed by hand.
std::vector<std::string> NumberedSceneNames(const std::filesystem::path& scenesFolder,
                                            std::string_view prefix);

}  // namespace nf
