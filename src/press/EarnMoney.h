// The earn popup: a floating "+N" label that rises and fades in where money is earned.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/services/ui.h"

namespace Tarnwick {

class EarnMoney : public pw::Behaviour {
    PW_COMPONENT_NAMED(EarnMoney, "Tarnwick.EarnMoney")
public:
    // editor-set
    pw::Ref<pw::Transform> rectTransform;
    pw::Ref<pw::TextLabel> text;

    void Fields(pw::FieldVisitor& v) override;

    void OnEnable() override;
};

}  // namespace Tarnwick
