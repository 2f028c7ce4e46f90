/*
 * Waits in a routine that copies the template at this object's pose and then starts itself afresh,
 * a chain that ends only after a tutorial spawn.
 */
#include "workshop/Spawn_Manager.h"

#include "platform/core/runtime.h"
#include "platform/core/transform.h"

void Spawn_Manager::Fields(pw::FieldVisitor& v) {
    v("Object_Template", Object_Template);
    v("Wait_Time", Wait_Time, pw::Wait());  // shorter: a copy every frame without end
    v("IS_OneTime", IS_OneTime);
    v("IS_Tutorial", IS_Tutorial);
}

void Spawn_Manager::OnStart() {
    if (IS_OneTime) Generate_OBJ();
    StartRoutine(Wait_For_New_Spawn());
}

void Spawn_Manager::Generate_OBJ() {
    // An empty template skips just the copy; the waiting chain goes on.
    if (!Object_Template) return;
    pw::CreateCopy(*Object_Template, transform().position(), transform().rotation());
}

pw::Routine Spawn_Manager::Wait_For_New_Spawn() {
    co_await pw::WaitSeconds{Wait_Time};
    Generate_OBJ();
    if (!IS_Tutorial) StartRoutine(Wait_For_New_Spawn());
}
