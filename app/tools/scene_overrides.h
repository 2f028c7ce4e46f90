// What-if without editing files: `--set PATH=VALUE` changes one editor-set field of a scene
// before it loads. PATH is the object's path from the top of the file, the component's type and
// the field, as `report --list-fields` prints them:
//
//   GameManagers/Upgrades/Upgrade_Manage.Increase_Val=75     a field of a component
//   Spawner/Spawn_Manager.Waves[2].Count=12                   inside a list or a struct
//   UI/Buttons/Upgrades/Speed.active=false                    the object's own active flag
//   #templates/Zombie/AI_Zombie.Speed=2                       a field of a template's object
//   Canvas/TextLabel[1].text=Hello                            the second component of that type
//
// VALUE is read as JSON when it reads so (75, 2.5, true, [1, 2]) and as text otherwise. The
// changed file then goes through the scene reader, so a value of the wrong kind or outside its
// field's bounds gets the reader's own message. A path that names nothing is refused with the
// closest path that does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

struct SceneOverride {
    std::string text;   // as given, "PATH=VALUE"
    std::string path;   // "GameManagers/Upgrades/Upgrade_Manage.Increase_Val"
    std::string value;  // "75"
};

// Splits "PATH=VALUE"; false with a one-line `error` when there is no "=" or no path.
bool ParseOverride(std::string_view text, SceneOverride& out, std::string& error);

// A named set of overrides; every report has at least one ("base": the scene as its file has it,
// with the report's own --set).
struct Variant {
    std::string name = "base";
    std::vector<SceneOverride> overrides;
};
// `--variant NAME:PATH=VALUE,PATH=VALUE` (a comma inside [...] belongs to the value).
bool ParseVariant(std::string_view text, Variant& out, std::string& error);
// `--sweep PATH=FROM:TO:STEPS`: STEPS variants from FROM to TO, both included, named
// "FIELD=VALUE" after the path's last part; whole numbers stay whole when both ends are.
bool ParseSweep(std::string_view text, std::vector<Variant>& out, std::string& error);

// One editor-set field of a scene as `--list-fields` prints it.
struct TunableField {
    std::string path;     // the --set path
    std::string type;     // "int", "float", "bool", "text", "vector2", ...
    std::string value;    // as in the file, or the component's own default when the file leaves it out
    std::string bounds;   // "from 0 to 100", "any value"; "not tunable: ..." for the game's constants
    bool number = false;  // an int or float: what a sensitivity pass varies
    bool tunable = true;
};

// Every settable field of the scene text (references left out: they are wiring, not balance).
// Needs the component types registered. False with `error` when the text is not a scene.
bool ListFields(const std::string& sceneText, const std::string& fileName, std::vector<TunableField>& out,
                std::string& error);

// Applies the overrides in order to the scene text and checks the result with the scene reader.
// False with a one-line `error` naming the override and what is wrong.
bool ApplyOverrides(std::string& sceneText, const std::string& fileName,
                    const std::vector<SceneOverride>& overrides, std::string& error);

// The text of a scene's file ("workshop" -> its workshop.json) and the path it was read from.
bool ReadSceneOf(const std::string& scene, std::string& text, std::string& path, std::string& error);

// The constants of the game's code that a designer might look for among the fields: listed by
// `--list-fields` as not tunable, so that the reason is plain.
std::vector<TunableField> CodeConstantsOf(const std::string& scene);

}  // namespace app
