// The camera rig's move to the second viewpoint once the line has grown.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace Tarnwick {

class CamAnim : public pw::Behaviour {
    PW_COMPONENT_NAMED(CamAnim, "Tarnwick.CamAnim")
public:
    static inline pw::Ref<CamAnim> Instance;

    void OnCreate() override;

    void CamAnimation();

private:
    // working
    pw::Vector3 _targetPoint;
};

}  // namespace Tarnwick
