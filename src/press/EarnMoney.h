// The earn popup: a floating "+N" label that rises and fades in where money is earned.
#pragma once

#include "platform/component.h"
#include "platform/object.h"
#include "platform/transform.h"
#include "platform/ui.h"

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
