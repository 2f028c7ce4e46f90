// Flings the rigid-body pieces below it each time it is switched on: a cut zombie's pieces,
// a house's or glass. The push strength depends on what it is (first flag set wins):
//   house 5..9, glass 150..179, cut zombie 5..59, otherwise 5..9 (whole numbers, per piece)
// A cut zombie's pieces fly backwards and stay with the zombie; other blasts clear themselves
// away after 3.5 s of game time.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/services/rigid_body.h"

class Break_Blast_Obj final : public pw::Behaviour {
    PW_COMPONENT(Break_Blast_Obj)
public:
    // working
    std::vector<pw::Ref<pw::RigidBody>> child_Obj;  // the pieces found at the last enable
    // editor-set
    bool IS_House = false;
    bool IS_Glass = false;
    bool IS_CUT_ZOMBIE = false;

    void Fields(pw::FieldVisitor& v) override;

    void OnEnable() override;
};
