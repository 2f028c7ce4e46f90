// A spawn point: makes a copy of its template (a zombie) where it stands, once at start if asked
// and then every `Wait_Time` seconds of game time, or only once more for the tutorial.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

class Spawn_Manager final : public pw::Behaviour {
    PW_COMPONENT(Spawn_Manager)
public:
    // editor-set
    pw::Ref<pw::SceneObject> Object_Template;
    float Wait_Time = 0;       // seconds of game time between spawns
    bool IS_OneTime = false;   // also spawn one at once, at start
    bool IS_Tutorial = false;  // spawn only once after the wait instead of repeating

    void Fields(pw::FieldVisitor& v) override;

    void OnStart() override;

    void Generate_OBJ();
    pw::Routine Wait_For_New_Spawn();
};
