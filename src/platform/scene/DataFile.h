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
// References: "@Path/From/Root" (from the scene's top level, or below a template's root inside a
// template), "Prefabs/Some/Template" for a template, either followed by ":Type" for a component.
// A reference that its type marks required (a behaviour cannot work without it) must name
// something once the file's references are resolved: left out, null or an empty list fails the load.
// Every error throws a DataError that names the file, the object path and the field.

#include "platform/reflect/Reflect.h"

#include <filesystem>
#include <functional>
#include <string>

namespace nf {

class GameObject;
class Resources;
class Scene;

/// Reads and parses a data file, comments allowed; errors give the line and column.
Json ParseDataFile(const std::filesystem::path& file);

/// Builds the objects of a scene file into `scene` (not yet awake), resolves references and
/// checks the required ones.
void LoadSceneFile(const std::filesystem::path& file, Scene& scene, Resources& resources,
                   const TypeRegistry& types);

/// Builds a template file into the resource store. `onBuilt` sees the root before references
/// are resolved, so templates may refer to each other in a circle.
GameObject& LoadTemplateFile(const std::filesystem::path& file, const std::string& resourcePath,
                             Resources& resources, const TypeRegistry& types,
                             const std::function<void(GameObject&)>& onBuilt);

/// Resolves a reference string against a scene (or, with `templateRoot`, inside a template).
Object* ResolveReference(const std::string& ref, Scene* scene, GameObject* templateRoot,
                         Resources& resources, const TypeRegistry& types, std::string& error);

/// Scene names are plain: letters, digits, '_' and '-'.
bool IsValidSceneName(std::string_view name);

}  // namespace nf
