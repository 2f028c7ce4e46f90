// Shows, among a wheel's rim models, the one of the current rim index each time the wheel is
// switched on (the truck restarts its model group at every pass).
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"

class selected_rim_apply final : public pw::Behaviour {
    PW_COMPONENT(selected_rim_apply)
public:
    // editor-set
    std::vector<pw::Ref<pw::SceneObject>> all_rim_obj;  // one rim model per rim index

    void Fields(pw::FieldVisitor& v) override;

    void OnEnable() override;
};
