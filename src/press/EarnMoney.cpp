#include "press/EarnMoney.h"

#include <string>

#include "platform/core/runtime.h"
#include "platform/services/tween.h"
#include "press/MyUiManager.h"

namespace Tarnwick {

void EarnMoney::Fields(pw::FieldVisitor& v) {
    v("rectTransform", rectTransform);
    v("text", text);
}

// The popup shows the income of the moment, whatever the event that created it paid.
void EarnMoney::OnEnable() {
    if (text && MyUiManager::instance) text->text = "+" + std::to_string(MyUiManager::instance->incomeCoin);
    if (rectTransform) pw::Tweens::MoveY(*rectTransform, 3.0f, 5.0f);
    if (text) pw::Tweens::FadeAlpha(*text, 1.0f, 0.7f);
    pw::Destroy(&gameObject(), 0.8f);
}

}  // namespace Tarnwick
