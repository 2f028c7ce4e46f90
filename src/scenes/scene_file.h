// Scene files: JSON text <-> scene objects, through the component registry and each
// component's one field list (see platform/fields.h). The full account is docs/scene-files.md.
//
//   {
//     "scene": "workshop",
//     "objects": [
//       { "name": "Canvas", "tag": "Untagged", "active": true,
//         "transform": { "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1] },
//         "components": [ { "type": "TextLabel", "enabled": true, "fields": { "text": "0" } } ],
//         "children": [ ... ] }
//     ],
//     "templates": [ { "name": "Zombie", ... } ]
//   }
//
// Only "name" is required of an object; the rest have the defaults of a new object (tag
// "Untagged", active, identity transform, no components, no children). "rotation" is local
// Euler angles in degrees (Z, then X, then Y).
//
// Field values: whole numbers (32-bit; enums are written as their number), numbers, true/false,
// text, vectors as [x, y] / [x, y, z], quaternions as [x, y, z, w], colours as [r, g, b, a],
// lists as JSON lists, structs as JSON objects of their own fields. A field left out keeps the
// value the component starts with.
//
// References (a field that is a handle), always from the top of the file, never relative:
//   null                                       no target
//   "Canvas/Money"                             the object Money under the top-level object Canvas
//   "#templates/Zombie/Head"                   an object inside a template
//   {"object": "Canvas/Money", "component": "TextLabel"}             a component on that object
//   {"object": "Canvas/Money", "component": "TextLabel", "index": 1} the second of that type
// A plain path in a component field means the first component of the field's type on that
// object ("Transform" included, so a transform field takes a plain path).
// A reference may point forward: all objects exist before any field is filled.
//
// Templates are built under a hidden top-level object "__templates" that stays inactive, so
// no template runs a hook; each template keeps its own "active" flag, which its copies take.
//
// Reading stops at the first fault with one message naming the file, the object, the component,
// the field, what was expected and what was found, and then builds nothing. Everything is
// checked before the first object is made, so no hook of a half scene can run.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pw {
class Component;
struct FieldValue;
}  // namespace pw

namespace scenes {

// Builds the scene of the file into the running game, beside whatever is there, inside one
// build scope: every creation hook of the file runs after all of it is built and filled.
// On a fault nothing is built, `error` says why and false is returned.
bool LoadSceneFile(const std::string& path, std::string& error);
// The same for text already in memory; `fileName` names it in messages.
bool LoadSceneText(std::string_view text, const std::string& fileName, std::string& error);

// Reads and checks a file completely without building anything: nullopt when it would load,
// else the message a load would give. Needs the component types registered.
std::optional<std::string> CheckSceneFile(const std::string& path);
std::optional<std::string> CheckSceneText(std::string_view text, const std::string& fileName);

// One component of a file that passed the check, for further checks of its values: made through
// the registry and given the file's values (handles to objects left empty), on no object, no hook
// run. `values` holds its fields as the file writes them (a Map, fields left out absent).
struct CheckedComponent {
    const std::string& type;
    const std::string& objectPath;  // "Canvas/Money", "#templates/Zombie/Head"
    pw::Component& component;
    const pw::FieldValue& values;
};
using ComponentCheck = std::function<void(const CheckedComponent&)>;
// Checks as above (one bounded read of the file, nothing built); when the file passes, hands every
// component to `each`, objects before templates, in file order.
std::optional<std::string> CheckSceneFile(const std::string& path, const ComponentCheck& each);
std::optional<std::string> CheckSceneText(std::string_view text, const std::string& fileName,
                                          const ComponentCheck& each);

// Writes every top-level object of the running game (the hidden template root's children as
// "templates") as scene-file text. False, with `error`, when something cannot be written so
// that it reads back the same: an unregistered component type, or a reference to an object
// whose path is not unique or not writable (an empty name, a "/" in a name).
bool WriteSceneText(const std::string& sceneName, std::string& text, std::string& error);
// The same into a file; an existing file is replaced only once the new one is complete.
bool SaveSceneFile(const std::string& path, const std::string& sceneName, std::string& error);

// The folder of the game's scene files: $PUMPWORKS_SCENES when set, else
// <executable>/../share/pumpworks/scenes when it exists, else the source tree's scenes/.
std::string ScenesFolder();
// Where a scene file named in the game's code lives: an absolute path stays as it is; a
// relative one is taken inside ScenesFolder(), a leading "scenes/" dropped, so that
// "scenes/workshop.json" and "workshop.json" name the same file.
std::string ScenePath(std::string_view path);

// Makes `name` loadable with pw::Runtime::LoadScene: the file is read at each load, so an
// edited file takes effect on the next load. Messages name the file by its whole path.
void RegisterSceneFile(std::string name, std::string path);

// The name of the hidden top-level object that holds the templates.
inline constexpr const char* kTemplatesRoot = "__templates";
// How a reference into the templates begins.
inline constexpr const char* kTemplatesPrefix = "#templates/";

}  // namespace scenes
