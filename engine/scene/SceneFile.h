#pragma once
// Scene files: JSON object trees with components and their described fields.
//
//   {"objects": [
//     {"name": "Canvas", "id": "canvas", "active": true,
//      "transform": {"position": [0, 0, 0], "euler": [0, 90, 0], "scale": [1, 1, 1]},
//      "components": [
//        {"type": "Lamp", "id": "lamp", "enabled": true, "fields": {"lit": true, "glow": {"ref":
//        "canvas"},
//                                                  "icon": {"asset": "bulb"}, "palette": [[1, 0, 0,
//                                                  1]]},
//         "events": {"onClick": [{"target": "lamp", "method": "SetIntensity", "argument": 2.5}]}}],
//      "children": [ ... ]}]}
//
// Field values: numbers, strings, booleans; enums by number; colours [r, g, b(, a)] or
// "#RRGGBB(AA)"; vectors [x, y(, z)]; rotations [x, y, z, w] or {"euler": [x, y, z]};
// references {"ref": "id"} (an object id, or a component id) or null; assets {"asset": "name"}
// or null; lists as arrays. Event bindings are lists of {"target", "method", "argument"?}.
//
//   auto roots = engine::LoadScene(world, text, "main.scene", &assets);
//   if (!roots) Log::Error("{0}", roots.error());   // names the file, the object and the field
//   for (GameObject* root : *roots) ...
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Status.h"

namespace engine {

class AssetSource;
class GameObject;
class Transform;
class World;

// Builds the file's objects as children of `parent` (null: at the root), runs their creation
// callbacks and returns the roots. On any error builds nothing and returns a message naming
// the file, the object and the field.
Result<std::vector<GameObject*>> LoadScene(World& world, std::string_view json,
                                           const std::string& fileName, AssetSource* assets,
                                           Transform* parent = nullptr);

// Builds the file's objects under the world's hidden holder without running callbacks and
// returns the roots. Used by LoadScene and LoadTemplate.
Result<std::vector<GameObject*>> BuildTree(World& world, std::string_view json,
                                           const std::string& fileName, AssetSource* assets);

// Writes an object tree (described fields, references inside the tree by id, assets by
// name) in the same format.
std::string SaveTree(const GameObject& root);

}  // namespace engine
